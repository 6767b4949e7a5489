/*
 * Checks a line edit's text against a set of text rules and asks the user for one value in a modal
 * input box. A failed check shows why it failed, then puts the focus back and selects the text so
 * the user can type it again. ShowInputBox either takes a scripted answer or runs frmInputBox:
 * SetUpForm sets the dialog up, and cmdOK_Click validates the text before confirming. The
 * overloads that take long lists of flags pack those flags into clsTextRules and call the versions
 * that take the rules.
 */
#include "ui/dialogs/frmInputBox.h"

#include "startup/clsUserInterface.h"
#include "ui/dialogs/modScriptedAnswers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using modWindows::TwipsToPixels;

namespace modCommon {

bool ValidateTextBox(QLineEdit* txtBox, const clsTextRules& rules) {
    // The third argument is true when the box hides what is typed, so the refusal can take that
    // into account. An empty refusal means the text passes.
    const QString refusal = TextRefusal(txtBox->text(), rules, txtBox->echoMode() != QLineEdit::Normal);
    if (refusal.isEmpty())
        return true;
    ShowInfoMessage(refusal);
    txtBox->setFocus();
    // The whole text is selected, so that typing again replaces the refused text.
    txtBox->setSelection(0, static_cast<int>(txtBox->text().size()));
    return false;
}

bool ValidateTextBox(QLineEdit* txtBox, const QString& sTextboxName, int iMaxCharacters, bool bAllowEmptyString,
                     bool bAllowCharaceters, bool bAllowNumbers, bool bAllowBothTypesOfBrackets, bool bAllowHyphens,
                     bool bAllowUnderscores, bool bAllowSpaces, bool bAllowApostrophees, bool bAllowAmpersands,
                     bool bAllowOther) {
    // The flags go into clsTextRules in the order they arrive here, as its aggregate
    // initialisation sets the fields.
    return ValidateTextBox(txtBox,
                           clsTextRules{sTextboxName, iMaxCharacters, bAllowEmptyString, bAllowCharaceters,
                                        bAllowNumbers, bAllowBothTypesOfBrackets, bAllowHyphens, bAllowUnderscores,
                                        bAllowSpaces, bAllowApostrophees, bAllowAmpersands, bAllowOther});
}

bool ShowInputBox(QString& sValue, const QString& sMessage, const QString& sFieldName, const QString& sFormCaption,
                  const clsTextRules& rules, bool bHideCharacters, const QString& sDefaultValue) {
    // An outer value means a scripted answer exists. An empty inner value stands for Cancel:
    // sValue becomes empty and the function returns false, the same as when the dialog is
    // cancelled.
    if (const auto scripted = modScriptedAnswers::TakeInputBox(sMessage)) {
        sValue = scripted->value_or(QString());
        return scripted->has_value();
    }
    ChangePointerToDefault();
    frmInputBox window(modWindows::ModalParent());
    window.SetUpForm(sMessage, sFieldName, sFormCaption, rules, bHideCharacters, sDefaultValue);
    window.exec();
    // On cancel the caller gets an empty string, never the text that was left in the box.
    sValue = window.mbCancelPressed ? QString() : window.msFieldValue;
    return !window.mbCancelPressed;
}

bool ShowInputBox(QString& sValue, const QString& sMessage, const QString& sFieldName, const QString& sFormCaption,
                  const QString& sTextboxName, int iMaxCharacters, bool bAllowEmptyString, bool bAllowCharaceters,
                  bool bAllowNumbers, bool bAllowBothTypesOfBrackets, bool bAllowHyphens, bool bAllowUnderscores,
                  bool bAllowSpaces, bool bAllowApostrophees, bool bAllowAmpersands, bool bAllowOther,
                  bool bHideCharacters, const QString& sDefaultValue) {
    return ShowInputBox(sValue, sMessage, sFieldName, sFormCaption,
                        clsTextRules{sTextboxName, iMaxCharacters, bAllowEmptyString, bAllowCharaceters, bAllowNumbers,
                                     bAllowBothTypesOfBrackets, bAllowHyphens, bAllowUnderscores, bAllowSpaces,
                                     bAllowApostrophees, bAllowAmpersands, bAllowOther},
                        bHideCharacters, sDefaultValue);
}

} // namespace modCommon

frmInputBox::frmInputBox(QWidget* parent)
    : clsKeyPreviewDialog(parent), lblMessage(modWindows::DataLabel(this, QStringLiteral("lblMessage"))),
      lblFieldName(modWindows::DataLabel(this, QStringLiteral("lblFieldName"))), txtFieldValue(new QLineEdit(this)),
      cmdOK(modWindows::Button(this, QStringLiteral("cmdOK"), tr("&OK"))),
      cmdCancel(modWindows::Button(this, QStringLiteral("cmdCancel"), tr("&Cancel"))) {
    setObjectName(QStringLiteral("frmInputBox"));
    modWindows::MakeFixedDialog(this);
    lblMessage->setWordWrap(true);
    lblFieldName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtFieldValue->setObjectName(QStringLiteral("txtFieldValue"));
    txtFieldValue->setMinimumWidth(TwipsToPixels(3600));
    modWindows::HoldAnyLength(txtFieldValue);
    for (QPushButton* button : {cmdOK, cmdCancel}) {
        button->setMinimumWidth(TwipsToPixels(1200));
    }
    // Enter presses OK wherever the focus is; the button shows it.
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmInputBox::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmInputBox::cmdCancel_Click);

    auto* layout = new QGridLayout(this);
    // The dialog is fixed at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setHorizontalSpacing(TwipsToPixels(180));
    layout->setVerticalSpacing(TwipsToPixels(180));
    // The grid has three columns: the message spans all of them, the field's label sits in column
    // 0, the field spans columns 1 and 2, and the buttons' row spans all three, pushed to the
    // right by the stretch.
    layout->addWidget(lblMessage, 0, 0, 1, 3);
    layout->addWidget(lblFieldName, 1, 0);
    layout->addWidget(txtFieldValue, 1, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons, 2, 0, 1, 3);
}

void frmInputBox::SetUpForm(const QString& sMessage, const QString& sFieldName, const QString& sFormCaption,
                            const clsTextRules& rules, bool bHideCharacters, const QString& sDefaultValue) {
    lblMessage->setText(sMessage);
    lblFieldName->setText(sFieldName);
    modWindows::Describe(txtFieldValue, sFieldName, sMessage);
    setWindowTitle(modWindows::Caption(sFormCaption));
    // The dialog counts as cancelled until OK confirms a valid value, so closing it any other way
    // makes ShowInputBox return false.
    mbCancelPressed = true;
    mobjRules = rules;
    if (bHideCharacters)
        modWindows::HideCharacters(txtFieldValue);
    // A default value is selected, so typing replaces it. An empty default leaves the box as it
    // is.
    if (!sDefaultValue.isEmpty()) {
        txtFieldValue->setText(sDefaultValue);
        txtFieldValue->selectAll();
    }
    txtFieldValue->setFocus();
    ReadyToShow();
}

void frmInputBox::cmdOK_Click() {
    // When the text fails the check, the dialog stays open: ValidateTextBox has already shown why
    // and selected the text for another try.
    if (!modCommon::ValidateTextBox(txtFieldValue, mobjRules))
        return;
    // The text is copied out before Confirm, since ShowInputBox reads msFieldValue after exec()
    // returns.
    msFieldValue = txtFieldValue->text();
    Confirm();
}
