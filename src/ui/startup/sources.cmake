target_sources(kvgui PRIVATE
    ui/startup/ProgramErrorPresenter.cpp
    ui/startup/clsProgramUserInterface.cpp
    ui/startup/frmMessage.cpp
    ui/startup/frmSelectDirectory.cpp
    ui/startup/frmSplash.cpp
    ui/startup/modStartUp.cpp
)
target_compile_definitions(kvgui PRIVATE
    KELVANOTE_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    KELVANOTE_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    KELVANOTE_VERSION_PATCH=${PROJECT_VERSION_PATCH}
)
# The two logos of the splash window, and the program's icon.
qt_add_resources(kvgui "logos" PREFIX "/logos" BASE ui/startup/logos
    FILES ui/startup/logos/Kelvanote.svg ui/startup/logos/Orvane.svg ui/startup/logos/KelvanoteIcon.svg)
