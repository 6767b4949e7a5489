/*
 * Shows a message above a fixed-size list of the items it concerns, with a single OK button.
 * clsInfoMessage gathers those items one by one and then shows them in this dialog as a modal
 * window, unless a scripted answer takes the message and its items first.
 */
#include "ui/dialogs/frmErrorMessage.h"

#include "startup/clsUserInterface.h"
#include "ui/dialogs/modScriptedAnswers.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using modWindows::TwipsToPixels;

frmErrorMessage::frmErrorMessage(QWidget* parent)
    : clsKeyPreviewDialog(parent, Keys::OKOnly), lblMessage(modWindows::DataLabel(this, QStringLiteral("lblMessage"))),
      lstItems(new QListWidget(this)), cmdOK(modWindows::Button(this, QStringLiteral("cmdOK"), tr("&OK"))) {
    setObjectName(QStringLiteral("frmErrorMessage"));
    setWindowTitle(modWindows::Caption(QStringLiteral("Error")));
    modWindows::MakeFixedDialog(this);
    lblMessage->setWordWrap(true);
    lblMessage->setFixedWidth(TwipsToPixels(5400));
    lstItems->setObjectName(QStringLiteral("lstItems"));
    lstItems->setFixedSize(TwipsToPixels(5400), TwipsToPixels(2400));
    cmdOK->setMinimumWidth(TwipsToPixels(1200));
    connect(cmdOK, &QPushButton::clicked, this, &frmErrorMessage::cmdOK_Click);

    QVBoxLayout* layout = modWindows::WindowLayout(this);
    layout->addWidget(lblMessage);
    layout->addWidget(lstItems);
    layout->addWidget(cmdOK, 0, Qt::AlignHCenter);
}

void frmErrorMessage::SetUpForm(const QString& sMessage, const QStringList& sItemList) {
    lblMessage->setText(sMessage);
    // The items are appended to the list, not put in its place: calling SetUpForm twice shows both
    // lists.
    lstItems->addItems(sItemList);
    modWindows::Describe(lstItems, tr("List"), sMessage);
    cmdOK->setFocus();
    ReadyToShow();
}

void clsInfoMessage::AddItem(const QString& sItem) {
    msItems << sItem;
}

void clsInfoMessage::DisplayMessage(const QString& sMessage) const {
    // When a scripted answer takes the message together with its items, no window is opened at
    // all.
    if (modScriptedAnswers::TakeListMessage(sMessage, msItems))
        return;
    // The window lives on the stack, and exec() blocks until the user closes it with OK.
    frmErrorMessage window(modWindows::ModalParent());
    window.SetUpForm(sMessage, msItems);
    window.exec();
}
