#include "ui/dialogs/frmYesNo.h"

#include "startup/clsUserInterface.h"
#include "ui/dialogs/modScriptedAnswers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using modWindows::TwipsToPixels;

frmYesNo::frmYesNo(QWidget* parent)
    : clsKeyPreviewDialog(parent, Keys::CancelOnly),
      lblMessage(modWindows::DataLabel(this, QStringLiteral("lblMessage"))),
      cmdYes(modWindows::Button(this, QStringLiteral("cmdYes"), tr("&Yes"))),
      cmdNo(modWindows::Button(this, QStringLiteral("cmdNo"), tr("&No"))) {
    setObjectName(QStringLiteral("frmYesNo"));
    setWindowTitle(modWindows::Caption(QString()));
    modWindows::MakeFixedDialog(this);
    lblMessage->setWordWrap(true);
    lblMessage->setFixedWidth(TwipsToPixels(5400));
    for (QPushButton* button : {cmdYes, cmdNo})
        button->setMinimumWidth(TwipsToPixels(1200));
    connect(cmdYes, &QPushButton::clicked, this, [this] {
        mbYesPressed = true;
        Confirm();
    });
    connect(cmdNo, &QPushButton::clicked, this, [this] {
        mbYesPressed = false;
        Confirm();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdYes);
    buttons->addWidget(cmdNo);
    buttons->addStretch();
    QVBoxLayout* layout = modWindows::WindowLayout(this);
    layout->setSpacing(TwipsToPixels(240));
    layout->addWidget(lblMessage);
    layout->addLayout(buttons);
}

void frmYesNo::SetUpForm(const QString& sMessage, const QString& sFormCaption, bool bYesIsDefault) {
    lblMessage->setText(sMessage);
    setWindowTitle(modWindows::Caption(sFormCaption));
    mbCancelPressed = true;
    // The default button comes first in the tab order and has the focus, so Enter presses it.
    QPushButton* first = bYesIsDefault ? cmdYes : cmdNo;
    QPushButton* second = bYesIsDefault ? cmdNo : cmdYes;
    setTabOrder(first, second);
    first->setDefault(true);
    first->setFocus();
    ReadyToShow();
}

namespace modCommon {
bool ShowYesNoBox(const QString& sMessage, const QString& sFormCaption, bool bYesIsDefault, bool bAnswerWhenClosed) {
    if (const auto scripted = modScriptedAnswers::TakeYesNo(sMessage))
        return *scripted;
    ChangePointerToDefault();
    frmYesNo window(modWindows::ModalParent());
    window.SetUpForm(sMessage, sFormCaption, bYesIsDefault);
    window.exec();
    return window.mbCancelPressed ? bAnswerWhenClosed : window.mbYesPressed;
}
} // namespace modCommon
