// Shows one of the program's windows so it can be looked at: kv_show_window <window>.
#include "model/ModelGlobals.h"
#include "model/clsFolders.h"
#include "model/clsUsers.h"
#include "startup/Settings.h"
#include "startup/clsUserInterface.h"
#include "ui/dialogs/frmErrorMessage.h"
#include "ui/dialogs/frmInputBox.h"
#include "ui/dialogs/frmOptions.h"
#include "ui/dialogs/frmSelectMoveToFolder.h"
#include "ui/dialogs/frmSelectUser.h"
#include "ui/dialogs/frmShowUsers.h"
#include "ui/dialogs/frmStatus.h"
#include "ui/dialogs/frmUpdateUserInfo.h"
#include "ui/dialogs/frmYesNo.h"
#include "ui/startup/clsProgramUserInterface.h"
#include "ui/startup/frmMessage.h"
#include "ui/startup/frmSelectDirectory.h"
#include "ui/startup/frmSplash.h"

#include <QApplication>
#include <cstdio>

namespace {
// The user is handed to gobjUsers under its own ID as key, so gobjUsers must already exist;
// SampleData creates it first.
void AddUser(const QString& sUserID, const QString& sFullName, const QString& sTelephone) {
    auto user = std::make_unique<clsUser>();
    user->SetUserID(sUserID);
    user->SetFullName(sFullName);
    user->SetTelephoneNumber(sTelephone);
    gobjUsers->AddUserToCollection(std::move(user), sUserID);
}

void SampleData() {
    gobjUsers = std::make_unique<clsUsers>();
    AddUser(QStringLiteral("mhartley"), QStringLiteral("Margaret Hartley"), QStringLiteral("(01632) 960 112"));
    AddUser(QStringLiteral("dokafor"), QStringLiteral("Daniel Okafor"), QStringLiteral("ext. 214"));
    AddUser(QStringLiteral("ssilva"), QStringLiteral("Sofia Silva"), QString());
    // The folders added below belong to this user, and the folder and user dialogs read them
    // through the globals.
    gobjUser = gobjUsers->Item(1);
    clsFolders& folders = gobjUser->UsersFolders();
    // The default folders are added first, then two own folders, so the move dialog has both kinds
    // to list.
    for (const QString& name : {kNewMemosFolder, kReadMemosFolder, kSentMemosFolder, kDraftMemosFolder, kTrashFolder})
        folders.Add(name, 0, 0);
    folders.Add(QStringLiteral("Projects"), 1, 1);
    folders.Add(QStringLiteral("Suppliers"), 2, 2);
}
} // namespace

// The window to show is picked by the first argument; a missing or unknown name prints the usage
// and exits with 2.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The program's interface is installed before any window is built, because the modCommon
    // helpers below show their windows through it.
    modCommon::InstallProgramUserInterface();
    SampleData();
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (which == QLatin1String("message")) {
        modCommon::ShowMessageWindow(QStringLiteral("The memo has been sent."));
    } else if (which == QLatin1String("error")) {
        modCommon::ShowErrorMessage(QStringLiteral(
            "The following error has occurred:\r\n\r\n\"An incomplete memo was found in the folder and was deleted - "
            "Please Restart Kelvanote\"\r\n\r\nError Source: \"clsData:LoadDataFromFile Method\"\r\nError Number: "
            "1035\r\n\r\nKelvanote will abort immediately to ensure that no damage is done"));
    } else if (which == QLatin1String("splash")) {
        // The splash has no modal loop of its own, so the application's event loop keeps it on
        // screen until the program is ended.
        frmSplash splash;
        splash.show();
        return app.exec();
    } else if (which == QLatin1String("directory")) {
        frmSelectDirectory window;
        window.SetUpForm(QStringLiteral("Please enter the common directory/folder where all users are to store their "
                                        "memos - This directory/folder needs to be accessible to all users of your "
                                        "group:"),
                         QString());
        window.exec();
    } else if (which == QLatin1String("input")) {
        QString value;
        // The input and password boxes both go through ShowInputBox and differ only in their flags
        // and length limit (22 against 250); the entered value is discarded.
        modCommon::ShowInputBox(value, QStringLiteral("Please enter the name of the new folder:"),
                                QStringLiteral("New Folder Name"), QStringLiteral("Create New Folder"),
                                QStringLiteral("New Folder Name"), 22, false, true, true, false, true, true, true,
                                false, false, false, false, QStringLiteral("Suppliers 2024"));
    } else if (which == QLatin1String("password")) {
        QString value;
        modCommon::ShowInputBox(value, QStringLiteral("Please enter the password for the account:"),
                                QStringLiteral("Password"), QStringLiteral("Enter Password"),
                                QStringLiteral("Password"), 250, false, true, true, true, true, true, true, true, true,
                                true, true, QStringLiteral("secret"));
    } else if (which == QLatin1String("options")) {
        // The interval lists are built before frmOptions is set up.
        modStartUp::BuildIntervalLists();
        frmOptions window;
        window.SetUpForm();
        window.exec();
    } else if (which == QLatin1String("yesno")) {
        modCommon::ShowYesNoBox(QStringLiteral("If you delete this folder, all the files in the folder will be sent "
                                               "to the 'Trash' folder - Are you sure you want to delete this folder?"),
                                QStringLiteral("Delete Folder"), false, false);
    } else if (which == QLatin1String("move")) {
        // The chosen folder is not used; the call only shows the selection window over the sample
        // user's folders.
        modCommon::GetMoveToFolder(false, kReadMemosFolder);
    } else if (which == QLatin1String("list")) {
        clsInfoMessage info;
        // The user IDs are collected first, and DisplayMessage then shows them all under the one
        // heading.
        info.AddItem(QStringLiteral("dokafor"));
        info.AddItem(QStringLiteral("ssilva"));
        info.DisplayMessage(QStringLiteral("The memo could not be delivered to the following users:"));
    } else if (which == QLatin1String("status")) {
        // The status screen is started and the call returns, so app.exec keeps it showing, as with
        // the splash.
        modCommon::StatusScreen().StartStatusScreen(QStringLiteral("Retrieving Memos - Please Wait..."), true);
        return app.exec();
    } else if (which == QLatin1String("selectuser")) {
        frmSelectUser window;
        window.SetUpForm();
        window.exec();
    } else if (which == QLatin1String("details")) {
        frmUpdateUserInfo window;
        // The details window is filled with the first sample user's ID, full name and telephone
        // number.
        window.SetUpForm(QStringLiteral("Please enter your full name, your telephone number and your password:"),
                         QStringLiteral("mhartley"), QStringLiteral("Margaret Hartley"),
                         QStringLiteral("(01632) 960 112"), true);
        window.exec();
    } else if (which == QLatin1String("showusers")) {
        frmShowUsers window;
        window.SetUpForm();
        window.exec();
    } else {
        // The usage line lists every name the branches above accept.
        std::fprintf(stderr,
                     "usage: kv_show_window message|error|splash|directory|input|password|yesno|move|list|status|"
                     "selectuser|details|showusers|options\n");
        return 2;
    }
    // The installed interface is removed before main returns. The splash and status branches
    // return earlier and never reach this.
    SetUserInterface(nullptr);
    return 0;
}
