target_sources(kvcore PRIVATE
    startup/Settings.cpp
    startup/StartupGlobals.cpp
    startup/Memory.cpp
    startup/clsApp.cpp
    startup/clsUserInterface.cpp
)
