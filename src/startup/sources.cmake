target_sources(kvcore PRIVATE
    startup/Settings.cpp
    startup/StartupGlobals.cpp
    startup/clsApp.cpp
    startup/clsUserInterface.cpp
    startup/modErrorHandling.cpp
)
target_sources(kvgui PRIVATE
    startup/ProgramErrorPresenter.cpp
    startup/frmMessage.cpp
    startup/frmSelectDirectory.cpp
    startup/frmSplash.cpp
)
target_compile_definitions(kvgui PRIVATE
    KELVANOTE_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    KELVANOTE_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    KELVANOTE_VERSION_PATCH=${PROJECT_VERSION_PATCH}
)
# The two logos of the splash window.
qt_add_resources(kvgui "logos" PREFIX "/logos" BASE startup/logos
    FILES startup/logos/Kelvanote.svg startup/logos/Orvane.svg)
