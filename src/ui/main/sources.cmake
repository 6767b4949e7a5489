target_sources(kvgui PRIVATE
    ui/main/MainButton.cpp
    ui/main/MainLayout.cpp
    ui/main/MainWindowRules.cpp
    ui/main/frmMain.cpp
    ui/main/frmMainFind.cpp
    ui/main/frmMainDesktop.cpp
    ui/main/frmMainFolders.cpp
    ui/main/frmMainMemoCommands.cpp
    ui/main/frmMainMemoList.cpp
    ui/main/frmMainOpenMemo.cpp
    ui/main/frmMainOptions.cpp
    ui/main/frmMainPolling.cpp
)
