/*
 * Asks a yes-or-no question in a fixed-size window, optionally with a Cancel button, and turns the
 * click into an answer. The constructor builds the buttons, and SetUpForm sets the text, title and
 * default button. The two modCommon functions run the window modally and read mbCancelPressed and
 * mbYesPressed afterwards.
 */
#include "ui/dialogs/frmYesNo.h"

#include "startup/clsUserInterface.h"
#include "ui/dialogs/modScriptedAnswers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using modWindows::TwipsToPixels;

frmYesNo::frmYesNo(QWidget* parent, bool bOffersCancel)
    : clsKeyPreviewDialog(parent, Keys::CancelOnly),
      lblMessage(modWindows::DataLabel(this, QStringLiteral("lblMessage"))),
      cmdYes(modWindows::Button(this, QStringLiteral("cmdYes"), tr("&Yes"))),
      cmdNo(modWindows::Button(this, QStringLiteral("cmdNo"), tr("&No"))) {
    setObjectName(QStringLiteral("frmYesNo"));
    setWindowTitle(modWindows::Caption(QString()));
    modWindows::MakeFixedDialog(this);
    lblMessage->setWordWrap(true);
    lblMessage->setFixedWidth(TwipsToPixels(5400));
    // cmdCancel stays null without bOffersCancel, which is why the width loop and the button row
    // test it.
    if (bOffersCancel) {
        cmdCancel = modWindows::Button(this, QStringLiteral("cmdCancel"), tr("&Cancel"));
        connect(cmdCancel, &QPushButton::clicked, this, &frmYesNo::cmdCancel_Click);
    }
    for (QPushButton* button : {cmdYes, cmdNo, cmdCancel})
        if (button)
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
    if (cmdCancel)
        buttons->addWidget(cmdCancel);
    buttons->addStretch();
    QVBoxLayout* layout = modWindows::WindowLayout(this);
    layout->setSpacing(TwipsToPixels(240));
    layout->addWidget(lblMessage);
    layout->addLayout(buttons);
}

void frmYesNo::SetUpForm(const QString& sMessage, const QString& sFormCaption, bool bYesIsDefault) {
    lblMessage->setText(sMessage);
    setWindowTitle(modWindows::Caption(sFormCaption));
    // Starts set; after exec() both Show functions use mbYesPressed only when this flag is no
    // longer set.
    mbCancelPressed = true;
    // The default button comes first in the tab order and has the focus, so Enter presses it.
    QPushButton* first = bYesIsDefault ? cmdYes : cmdNo;
    QPushButton* second = bYesIsDefault ? cmdNo : cmdYes;
    setTabOrder(first, second);
    if (cmdCancel)
        setTabOrder(second, cmdCancel);
    first->setDefault(true);
    first->setFocus();
    ReadyToShow();
}

namespace modCommon {
bool ShowYesNoBox(const QString& sMessage, const QString& sFormCaption, bool bYesIsDefault, bool bAnswerWhenClosed) {
    // A prepared answer for this message is returned without any window; ShowYesNoCancelBox takes
    // no such answer.
    if (const auto scripted = modScriptedAnswers::TakeYesNo(sMessage))
        return *scripted;
    ChangePointerToDefault();
    frmYesNo window(modWindows::ModalParent());
    window.SetUpForm(sMessage, sFormCaption, bYesIsDefault);
    window.exec();
    // Example: with bAnswerWhenClosed false, a box whose flag is still set returns false whatever
    // mbYesPressed holds.
    return window.mbCancelPressed ? bAnswerWhenClosed : window.mbYesPressed;
}

YesNoCancel ShowYesNoCancelBox(QWidget* parent, const QString& sMessage, const QString& sFormCaption) {
    ChangePointerToDefault();
    // Only this function passes true for bOffersCancel, and it uses the given parent rather than
    // ModalParent.
    frmYesNo window(parent, true);
    window.SetUpForm(sMessage, sFormCaption, true);
    window.exec();
    if (window.mbCancelPressed)
        return YesNoCancel::Cancel;
    return window.mbYesPressed ? YesNoCancel::Yes : YesNoCancel::No;
}
} // namespace modCommon
