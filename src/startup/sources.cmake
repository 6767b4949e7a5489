target_sources(kvcore PRIVATE
    startup/Settings.cpp
    startup/StartupGlobals.cpp
    startup/clsApp.cpp
    startup/clsUserInterface.cpp
)
