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
    : clsKeyPreviewDialog(parent, Keys::OKOnly),
      lblMessage(new QLabel(tr("These are all the user accounts in this user group:"), this)),
      lvUsers(new QTreeWidget(this)), cmdOK(new QPushButton(tr("&OK"), this)) {
    setObjectName(QStringLiteral("frmShowUsers"));
    setWindowTitle(modWindows::Caption(QStringLiteral("Users")));
    modWindows::MakeFixedDialog(this);
    modWindows::SetBackground(this, QColor(0, 0, 128));
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setTextFormat(Qt::PlainText);
    modWindows::MakeWhiteBold(lblMessage);
    lvUsers->setObjectName(QStringLiteral("lvUsers"));
    lvUsers->setFixedSize(TwipsToPixels(6100), TwipsToPixels(3600));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAutoDefault(false);
    cmdOK->setFixedWidth(TwipsToPixels(1400));
    connect(cmdOK, &QPushButton::clicked, this, &frmShowUsers::cmdOK_Click);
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
