target_sources(kvgui PRIVATE
    ui/memo/OpenMemoState.cpp
    ui/memo/frmNewMessage.cpp
    ui/memo/frmSentMessage.cpp
    ui/memo/frmStatusMessage.cpp
    ui/memo/modPrinting.cpp
    ui/memo/modMemoWindows.cpp
)
