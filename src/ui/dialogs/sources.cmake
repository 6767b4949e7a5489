target_sources(kvgui PRIVATE
    ui/startup/clsProgramUserInterface.cpp
    ui/dialogs/frmErrorMessage.cpp
    ui/dialogs/frmInputBox.cpp
    ui/dialogs/frmOptions.cpp
    ui/dialogs/frmSelectMoveToFolder.cpp
    ui/dialogs/frmSelectUser.cpp
    ui/dialogs/frmShowUsers.cpp
    ui/dialogs/frmStatus.cpp
    ui/dialogs/frmUpdateUserInfo.cpp
    ui/dialogs/frmYesNo.cpp
    ui/dialogs/modHelp.cpp
    ui/dialogs/modListView.cpp
    ui/dialogs/modScriptedAnswers.cpp
    ui/dialogs/modUsersList.cpp
    ui/dialogs/modWindows.cpp
)

# The help pages: copied beside the built executable, so a build tree finds them, and installed
# where Linux keeps a program's data, in share/kelvanote/help.
include(GNUInstallDirs)
set(KELVANOTE_HELP_PAGES HelpMain.HTM HelpMSD.HTM HelpAcc.HTM HelpUser.HTM HelpNew.HTM HelpOpen.HTM HelpOpts.HTM
    HelpFind.HTM)
list(TRANSFORM KELVANOTE_HELP_PAGES PREPEND ${PROJECT_SOURCE_DIR}/help/ OUTPUT_VARIABLE KELVANOTE_HELP_FILES)
foreach(page ${KELVANOTE_HELP_FILES})
    configure_file(${page} ${CMAKE_CURRENT_BINARY_DIR} COPYONLY)
endforeach()
install(FILES ${KELVANOTE_HELP_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/kelvanote/help)
