/*
 * Shows the accounts of the user group in a list that sorts by any column, with a single OK
 * button. The constructor lays out the window and wires header clicks to the shared column sorter.
 * SetUpForm must then run to fill the list and put the focus on OK before the window is used.
 */
#include "ui/dialogs/frmShowUsers.h"

#include "startup/clsUserInterface.h"
#include "ui/dialogs/modListView.h"
#include "ui/dialogs/modUsersList.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using modWindows::TwipsToPixels;

frmShowUsers::frmShowUsers(QWidget* parent)
    : clsKeyPreviewDialog(parent, Keys::OKOnly), lblMessage(modWindows::DataLabel(this, QStringLiteral("lblMessage"))),
      lvUsers(new QTreeWidget(this)), cmdOK(modWindows::Button(this, QStringLiteral("cmdOK"), tr("&OK"))) {
    SetUpAccountWindow(QStringLiteral("frmShowUsers"), QStringLiteral("Users"), QString());
    lblMessage->setText(tr("These are all the user accounts in this user group:"));
    modWindows::MakeWhiteBold(lblMessage);
    lvUsers->setObjectName(QStringLiteral("lvUsers"));
    modWindows::Describe(lvUsers, tr("User accounts"),
                         tr("Every account of the group with its full name, user ID and telephone number"));
    lvUsers->setFixedSize(TwipsToPixels(6100), TwipsToPixels(3600));
    cmdOK->setFixedWidth(TwipsToPixels(1400));
    connect(cmdOK, &QPushButton::clicked, this, &frmShowUsers::cmdOK_Click);
    // clsListViewEvents reports header clicks 1-based, and StdListViewColClick subtracts one
    // again. Passing false keeps column 1 sorting by its own texts, and mbUsersSorted makes the
    // first click ascending and a repeat click on the same column reverse it.
    auto* events = new clsListViewEvents(lvUsers);
    connect(events, &clsListViewEvents::ColumnClick, this,
            [this](int column) { modCommon::StdListViewColClick(lvUsers, column, mbUsersSorted, false); });

    QVBoxLayout* layout = modWindows::WindowLayout(this, 240);
    layout->addWidget(lblMessage);
    layout->addWidget(lvUsers);
    layout->addWidget(cmdOK, 0, Qt::AlignHCenter);
}

void frmShowUsers::SetUpForm() {
    modCommon::LoadUsers(lvUsers);
    cmdOK->setFocus();
    ReadyToShow();
}
