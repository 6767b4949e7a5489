/*
 * Lets the user pick an account or create a new one. The list's mouse and key events pass through
 * clsListViewEvents to the standard list handlers, which decide whether OK is enabled. OK asks for
 * the chosen account's password and checks it. Create New Account asks for a user ID, trims
 * trailing blanks, and rejects an ID that already exists or is too long for memo file names. Both
 * paths end in Choose, which stores the user ID and confirms the dialog.
 */
#include "ui/dialogs/frmSelectUser.h"

#include "model/ModelGlobals.h"
#include "model/clsUsers.h"
#include "startup/clsUserInterface.h"
#include "store/clsData.h"
#include "ui/dialogs/frmInputBox.h"
#include "ui/dialogs/modListView.h"
#include "ui/dialogs/modUsersList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using modWindows::TwipsToPixels;

frmSelectUser::frmSelectUser(QWidget* parent)
    : clsKeyPreviewDialog(parent), lblMessage(modWindows::DataLabel(this, QStringLiteral("lblMessage"))),
      lvUsers(new QTreeWidget(this)), cmdOK(modWindows::Button(this, QStringLiteral("cmdOK"), tr("&OK"))),
      cmdCreateNewUser(modWindows::Button(this, QStringLiteral("cmdCreateNewUser"), tr("Create &New Account"))),
      cmdCancel(modWindows::Button(this, QStringLiteral("cmdCancel"), tr("&Cancel"))),
      cmdHelp(modWindows::Button(this, QStringLiteral("cmdHelp"), tr("&Help"))) {
    SetUpAccountWindow(QStringLiteral("frmSelectUser"), QStringLiteral("Select Account"),
                       QStringLiteral("HelpAcc.HTM"));
    lblMessage->setWordWrap(true);
    modWindows::MakeWhiteBold(lblMessage);
    lvUsers->setObjectName(QStringLiteral("lvUsers"));
    modWindows::Describe(lvUsers, tr("User accounts"),
                         tr("Every account of the group with its full name and user ID; choose yours"));
    lvUsers->setFixedSize(TwipsToPixels(6100), TwipsToPixels(3000));
    // OK stays disabled until a row has been picked by a click or a key.
    cmdOK->setEnabled(false);
    for (QPushButton* button : {cmdOK, cmdCreateNewUser, cmdCancel, cmdHelp}) {
        button->setFixedWidth(TwipsToPixels(2200));
    }
    connect(cmdCreateNewUser, &QPushButton::clicked, this, &frmSelectUser::cmdCreateNewUser_Click);
    ConnectButtons(cmdOK, cmdCancel, cmdHelp);

    auto* events = new clsListViewEvents(lvUsers);
    connect(events, &clsListViewEvents::MouseUp, this, [](double y) { modCommon::StdListViewMouseUp(y); });
    // A click can also disable OK, because the button takes whatever StdListViewClick returns.
    connect(events, &clsListViewEvents::Click, this,
            [this] { cmdOK->setEnabled(modCommon::StdListViewClick(lvUsers)); });
    // A key release can enable OK but never disables it.
    connect(events, &clsListViewEvents::KeyUp, this, [this](int key) {
        if (modCommon::StdListViewKeyUp(lvUsers, key))
            cmdOK->setEnabled(true);
    });
    // A double click acts only when OK is enabled, so it never goes past the same check as the OK
    // button.
    connect(events, &clsListViewEvents::DblClick, this, [this] {
        if (cmdOK->isEnabled())
            cmdOK_Click();
    });
    // The sort state is kept in mbUsersSorted between clicks on the column headers.
    connect(events, &clsListViewEvents::ColumnClick, this,
            [this](int column) { modCommon::StdListViewColClick(lvUsers, column, mbUsersSorted, false); });

    auto* row = new QHBoxLayout;
    row->addWidget(lvUsers);
    row->addSpacing(TwipsToPixels(240));
    row->addLayout(modWindows::ButtonColumn({cmdOK, cmdCreateNewUser, cmdCancel, cmdHelp}));
    QVBoxLayout* layout = modWindows::WindowLayout(this, 240);
    layout->setSpacing(TwipsToPixels(240));
    layout->addWidget(lblMessage);
    layout->addLayout(row);
}

void frmSelectUser::SetUpForm() {
    lblMessage->setText(tr("Please select your account from the list of user accounts - if this is your first time "
                           "using Kelvanote as part of this user group and you have not been set up by someone "
                           "else, click 'Create New Account':"));
    modCommon::LoadUsers(lvUsers);
    // The list may have grown to hold its columns; the message spans the list and the buttons.
    lblMessage->setFixedWidth(lvUsers->width() + TwipsToPixels(240) + TwipsToPixels(2200));
    lvUsers->setFocus();
    ReadyToShow();
}

void frmSelectUser::cmdOK_Click() {
    // No user list, or a highlighted row whose key matches no account, leaves user null. In that
    // case the click does nothing.
    const clsUser* user = gobjUsers ? gobjUsers->Item(modCommon::ItemKey(modCommon::DropHighlight(lvUsers))) : nullptr;
    if (!user)
        return;
    QString password;
    // The true argument hides the typed characters. If the user cancels the password box, the
    // dialog stays open.
    if (!modCommon::ShowInputBox(password, tr("Please enter the password for the account:"), tr("Password"),
                                 tr("Enter Password"),
                                 // Any password that can have been set is accepted for checking.
                                 modCommon::AnyTextRules(QStringLiteral("Password"), 250, false), true, QString()))
        return;
    // After a wrong password the dialog stays open, so the user can try again or choose another
    // account.
    if (!user->CheckPassword(password)) {
        modCommon::ShowInfoMessage(tr("You have entered the wrong password"));
        return;
    }
    Choose(user->UserID());
}

void frmSelectUser::cmdCreateNewUser_Click() {
    QString userID;
    // The ID is checked against UserIDRules before it comes back. Cancelling leaves the dialog
    // open.
    if (!modCommon::ShowInputBox(userID, tr("Please enter a unique User ID for the account:"), tr("User ID"),
                                 tr("Create New Account"), modCommon::UserIDRules(), false, QString()))
        return;
    // The checks ignore trailing blanks, so "bob " must meet the account bob, and no user ID ever
    // ends in one.
    userID = modText::WithoutTrailingBlanks(userID);
    // The check for an existing ID uses the trimmed ID, so an ID typed with trailing blanks still
    // finds the matching account.
    if (gobjUsers && gobjUsers->Item(userID)) {
        modCommon::ShowInfoMessage(tr("There is already an account with that User ID set up"));
        return;
    }
    // IDs too long for the file names of the memo storage directory are refused before an account
    // is made.
    if (!clsData::CanNameMemosFor(userID)) {
        modCommon::ShowInfoMessage(tr("This User ID is too long for the file names of the memo storage directory - "
                                      "Please enter a shorter one"));
        return;
    }
    Choose(userID);
}

void frmSelectUser::Choose(const QString& sUserID) {
    // Existing and new accounts both end here; msUserID holds the ID that was chosen.
    msUserID = sUserID;
    Confirm();
}

// Reports the state of the OK button to the base dialog.
bool frmSelectUser::OKEnabled() const {
    return cmdOK->isEnabled();
}
