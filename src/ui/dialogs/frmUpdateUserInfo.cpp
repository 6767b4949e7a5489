/*
 * Collects an account's full name, telephone number and password, with the user ID shown but not
 * editable. The constructor builds the labelled boxes beside a column of OK, Cancel and Help
 * buttons. SetUpForm fills them for one use and records whether this is a first entry. cmdOK_Click
 * validates the boxes and copies their texts into the public fields before confirming, so the
 * caller reads msFullName, msTelephoneNumber and msPassword only after an accepted OK.
 */
#include "ui/dialogs/frmUpdateUserInfo.h"

#include "startup/clsUserInterface.h"
#include "ui/dialogs/frmInputBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using modWindows::TwipsToPixels;

namespace {
// Every field caption shares this white bold look; an empty sText leaves the text to be set later,
// as lblMessage gets it in SetUpForm.
QLabel* MakeLabel(QWidget* parent, const QString& sName, const QString& sText) {
    QLabel* label = modWindows::DataLabel(parent, sName);
    label->setText(sText);
    modWindows::MakeWhiteBold(label);
    return label;
}

// All three entry boxes share the 3600-twip width of the user ID panel, so the second grid column
// lines up.
QLineEdit* MakeBox(QWidget* parent, const QString& sName) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(sName);
    box->setFixedWidth(TwipsToPixels(3600));
    modWindows::HoldAnyLength(box);
    return box;
}
} // namespace

frmUpdateUserInfo::frmUpdateUserInfo(QWidget* parent)
    : clsKeyPreviewDialog(parent), lblMessage(MakeLabel(this, QStringLiteral("lblMessage"), QString())),
      lblUserID(MakeLabel(this, QStringLiteral("lblUserID"), tr("User ID"))),
      lblActualUserID(modWindows::DataLabel(this, QStringLiteral("lblActualUserID"))),
      lblFullName(MakeLabel(this, QStringLiteral("lblFullName"), tr("Full Name"))),
      lblTelephoneNumber(MakeLabel(this, QStringLiteral("lblTelephoneNumber"), tr("Telephone Number"))),
      lblPassword(MakeLabel(this, QStringLiteral("lblPassword"), tr("Password"))),
      txtFullName(MakeBox(this, QStringLiteral("txtFullName"))),
      txtTelephoneNumber(MakeBox(this, QStringLiteral("txtTelephoneNumber"))),
      txtPassword(MakeBox(this, QStringLiteral("txtPassword"))),
      cmdOK(modWindows::Button(this, QStringLiteral("cmdOK"), tr("&OK"))),
      cmdCancel(modWindows::Button(this, QStringLiteral("cmdCancel"), tr("&Cancel"))),
      cmdHelp(modWindows::Button(this, QStringLiteral("cmdHelp"), tr("&Help"))) {
    SetUpAccountWindow(QStringLiteral("frmUpdateUserInfo"), QStringLiteral("User Details"),
                       QStringLiteral("HelpUser.HTM"));
    lblMessage->setWordWrap(true);
    // The user ID sits in a grey sunken panel rather than a box, so it can be seen but not edited.
    lblActualUserID->setFrameShape(QFrame::Panel);
    lblActualUserID->setFrameShadow(QFrame::Sunken);
    lblActualUserID->setFixedWidth(TwipsToPixels(3600));
    modWindows::SetBackground(lblActualUserID, QColor(192, 192, 192));
    modWindows::HideCharacters(txtPassword);
    lblFullName->setBuddy(txtFullName);
    lblTelephoneNumber->setBuddy(txtTelephoneNumber);
    lblPassword->setBuddy(txtPassword);
    modWindows::Describe(txtFullName, tr("Full Name"), tr("Your full name, as the others see it in their lists"));
    modWindows::Describe(txtTelephoneNumber, tr("Telephone Number"), tr("Your telephone number"));
    modWindows::Describe(txtPassword, tr("Password"), tr("The password of your account; what you type is hidden"));

    for (QPushButton* button : {cmdOK, cmdCancel, cmdHelp}) {
        button->setFixedWidth(TwipsToPixels(1400));
    }
    ConnectButtons(cmdOK, cmdCancel, cmdHelp);

    auto* fields = new QGridLayout;
    fields->setVerticalSpacing(TwipsToPixels(150));
    fields->setHorizontalSpacing(TwipsToPixels(180));
    fields->addWidget(lblUserID, 0, 0, Qt::AlignRight);
    fields->addWidget(lblActualUserID, 0, 1);
    fields->addWidget(lblFullName, 1, 0, Qt::AlignRight);
    fields->addWidget(txtFullName, 1, 1);
    fields->addWidget(lblTelephoneNumber, 2, 0, Qt::AlignRight);
    fields->addWidget(txtTelephoneNumber, 2, 1);
    fields->addWidget(lblPassword, 3, 0, Qt::AlignRight);
    fields->addWidget(txtPassword, 3, 1);
    auto* row = new QHBoxLayout;
    row->addLayout(fields);
    row->addSpacing(TwipsToPixels(360));
    row->addLayout(modWindows::ButtonColumn({cmdOK, cmdCancel, cmdHelp}));
    QVBoxLayout* layout = modWindows::WindowLayout(this, 240);
    layout->setSpacing(TwipsToPixels(240));
    layout->addWidget(lblMessage);
    layout->addLayout(row);
}

void frmUpdateUserInfo::SetUpForm(const QString& sMessage, const QString& sUserID, const QString& sFullName,
                                  const QString& sTelephoneNumber, bool bFirstTime) {
    lblMessage->setText(sMessage);
    lblActualUserID->setText(sUserID);
    txtFullName->setText(sFullName);
    txtTelephoneNumber->setText(sTelephoneNumber);
    // The password box is emptied on every call, so no earlier entry is carried into the next use.
    txtPassword->clear();
    mbFirstTime = bFirstTime;
    txtFullName->setFocus();
    ReadyToShow();
}

void frmUpdateUserInfo::cmdOK_Click() {
    // Name and telephone are checked first; the first failing check returns with nothing copied to
    // the public fields.
    if (!modCommon::ValidateTextBox(txtFullName, modCommon::FullNameRules()) ||
        !modCommon::ValidateTextBox(txtTelephoneNumber, modCommon::TelephoneNumberRules()))
        return;
    // Updating the own details with the password box left blank keeps the password.
    const bool keepPassword = !mbFirstTime && txtPassword->text().trimmed().isEmpty();
    // Example: when changing the user's own details (bFirstTime false), a box holding only spaces
    // counts as blank, so the password rules are skipped and msPassword is left empty; with
    // bFirstTime true the same box goes through PasswordRules.
    if (!keepPassword && !modCommon::ValidateTextBox(txtPassword, modCommon::PasswordRules()))
        return;
    // The texts are stored untrimmed, as typed, and are filled before Confirm so they are already
    // set when the caller reads them.
    msFullName = txtFullName->text();
    msTelephoneNumber = txtTelephoneNumber->text();
    msPassword = keepPassword ? QString() : txtPassword->text();
    Confirm();
}
