target_sources(kvgui PRIVATE
    ui/desktop/clsDesktopNotifier.cpp
    ui/desktop/clsNewMemoWatcher.cpp
    ui/desktop/clsTrayIcon.cpp
)
