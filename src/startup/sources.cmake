target_sources(kvcore PRIVATE
    startup/Settings.cpp
    startup/StartupGlobals.cpp
    startup/clsApp.cpp
    startup/clsUserInterface.cpp
    startup/modErrorHandling.cpp
)
target_sources(kvgui PRIVATE
    startup/ProgramErrorPresenter.cpp
)
