#include "ui/dialogs/frmInputBox.h"

#include "startup/clsUserInterface.h"
#include "store/Codepage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using modWindows::TwipsToPixels;

namespace {

// The class a character belongs to, in the order that decides how a refused one is reported.
enum class CharClass { Letter, Digit, Bracket, Hyphen, Underscore, Space, Apostrophe, Ampersand, Other };

CharClass ClassOf(QChar c) {
    const char16_t u = c.unicode();
    if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'))
        return CharClass::Letter;
    if (u >= u'0' && u <= u'9')
        return CharClass::Digit;
    switch (u) {
    case u'[':
    case u']':
    case u'(':
    case u')':
        return CharClass::Bracket;
    case u'-':
        return CharClass::Hyphen;
    case u'_':
        return CharClass::Underscore;
    case u' ':
        return CharClass::Space;
    case u'\'':
        return CharClass::Apostrophe;
    case u'&':
        return CharClass::Ampersand;
    default:
        return CharClass::Other;
    }
}

bool IsAllowed(CharClass cls, const clsTextRules& rules) {
    switch (cls) {
    case CharClass::Letter:
        return rules.bAllowCharaceters;
    case CharClass::Digit:
        return rules.bAllowNumbers;
    case CharClass::Bracket:
        return rules.bAllowBothTypesOfBrackets;
    case CharClass::Hyphen:
        return rules.bAllowHyphens;
    case CharClass::Underscore:
        return rules.bAllowUnderscores;
    case CharClass::Space:
        return rules.bAllowSpaces;
    case CharClass::Apostrophe:
        return rules.bAllowApostrophees;
    case CharClass::Ampersand:
        return rules.bAllowAmpersands;
    case CharClass::Other:
        return rules.bAllowOther;
    }
    return false;
}

// The characters of sText, a surrogate pair taken as one character.
QStringList Characters(const QString& sText) {
    QStringList characters;
    for (qsizetype i = 0; i < sText.size(); ++i) {
        if (sText.at(i).isHighSurrogate() && i + 1 < sText.size() && sText.at(i + 1).isLowSurrogate()) {
            characters << sText.mid(i, 2);
            ++i;
        } else {
            characters << QString(sText.at(i));
        }
    }
    return characters;
}

QString RefusedList(const QStringList& reports, bool& bSeveral) {
    QString list;
    bSeveral = false;
    for (const QString& report : reports) {
        if (list.isEmpty()) {
            list = report;
        } else if (!list.contains(report, Qt::CaseInsensitive)) {
            list += QStringLiteral(", ") + report;
            bSeveral = true;
        }
    }
    return list;
}

QString RefusalMessage(const QString& sWhat, const QString& sName, const QString& sList, bool bSeveral) {
    const QString start =
        bSeveral ? QStringLiteral("The following characters ") : QStringLiteral("The following character ");
    return start + sWhat + sName + QStringLiteral(" - Please re-enter the ") + sName + QStringLiteral(":\r\n") + sList;
}

} // namespace

namespace modCommon {

QString TextRefusal(const QString& sText, const clsTextRules& rules) {
    QString text = sText;
    while (text.endsWith(' '))
        text.chop(1);
    const qsizetype length = text.size();
    const QString& name = rules.sTextboxName;
    if (length > rules.iMaxCharacters)
        return QStringLiteral("You have entered too many characters for the ") + name +
               QStringLiteral(" as it is limited to ") + QString::number(rules.iMaxCharacters) +
               QStringLiteral(" characters and you have entered ") + QString::number(length) +
               QStringLiteral(" characters - Please re-enter the ") + name;
    if (length == 0 && !rules.bAllowEmptyString)
        return QStringLiteral("You have to enter a value for the ") + name;

    QStringList refused;
    QStringList unstorable;
    for (const QString& character : Characters(text)) {
        const CharClass cls = ClassOf(character.at(0));
        if (!IsAllowed(cls, rules))
            refused << (cls == CharClass::Letter  ? character.toUpper()
                        : cls == CharClass::Space ? QStringLiteral("spaces")
                                                  : character);
        else if (!modCodepage::CanEncode(character))
            unstorable << character;
    }
    bool several = false;
    if (!refused.isEmpty()) {
        const QString list = RefusedList(refused, several);
        const QString what = several ? QStringLiteral("are not allowed to be used in the ")
                                     : QStringLiteral("is not allowed to be used in the ");
        return RefusalMessage(what, name, list, several);
    }
    // The store keeps its texts in the Windows-1252 code page; a character outside it could not be
    // saved, so it is refused here rather than failing later.
    if (!unstorable.isEmpty()) {
        const QString list = RefusedList(unstorable, several);
        return RefusalMessage(QStringLiteral("cannot be stored in the "), name, list, several);
    }
    return QString();
}

bool ValidateTextBox(QLineEdit* txtBox, const clsTextRules& rules) {
    const QString refusal = TextRefusal(txtBox->text(), rules);
    if (refusal.isEmpty())
        return true;
    ShowInfoMessage(refusal);
    txtBox->setFocus();
    txtBox->setSelection(0, static_cast<int>(txtBox->text().size()));
    return false;
}

bool ValidateTextBox(QLineEdit* txtBox, const QString& sTextboxName, int iMaxCharacters, bool bAllowEmptyString,
                     bool bAllowCharaceters, bool bAllowNumbers, bool bAllowBothTypesOfBrackets, bool bAllowHyphens,
                     bool bAllowUnderscores, bool bAllowSpaces, bool bAllowApostrophees, bool bAllowAmpersands,
                     bool bAllowOther) {
    return ValidateTextBox(txtBox,
                           clsTextRules{sTextboxName, iMaxCharacters, bAllowEmptyString, bAllowCharaceters,
                                        bAllowNumbers, bAllowBothTypesOfBrackets, bAllowHyphens, bAllowUnderscores,
                                        bAllowSpaces, bAllowApostrophees, bAllowAmpersands, bAllowOther});
}

bool ShowInputBox(QString& sValue, const QString& sMessage, const QString& sFieldName, const QString& sFormCaption,
                  const clsTextRules& rules, bool bHideCharacters, const QString& sDefaultValue) {
    ChangePointerToDefault();
    frmInputBox window(modWindows::ModalParent());
    window.SetUpForm(sMessage, sFieldName, sFormCaption, rules, bHideCharacters, sDefaultValue);
    window.exec();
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
    : clsKeyPreviewDialog(parent), lblMessage(new QLabel(this)), lblFieldName(new QLabel(this)),
      txtFieldValue(new QLineEdit(this)), cmdOK(new QPushButton(tr("&OK"), this)),
      cmdCancel(new QPushButton(tr("&Cancel"), this)) {
    setObjectName(QStringLiteral("frmInputBox"));
    modWindows::MakeFixedDialog(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setTextFormat(Qt::PlainText);
    lblMessage->setWordWrap(true);
    lblFieldName->setObjectName(QStringLiteral("lblFieldName"));
    lblFieldName->setTextFormat(Qt::PlainText);
    lblFieldName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtFieldValue->setObjectName(QStringLiteral("txtFieldValue"));
    txtFieldValue->setMinimumWidth(TwipsToPixels(3600));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* button : {cmdOK, cmdCancel}) {
        button->setAutoDefault(false);
        button->setMinimumWidth(TwipsToPixels(1200));
    }
    connect(cmdOK, &QPushButton::clicked, this, &frmInputBox::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmInputBox::cmdCancel_Click);

    auto* layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setHorizontalSpacing(TwipsToPixels(180));
    layout->setVerticalSpacing(TwipsToPixels(180));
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
    setWindowTitle(modWindows::Caption(sFormCaption));
    mbCancelPressed = true;
    mobjRules = rules;
    if (bHideCharacters)
        modWindows::HideCharacters(txtFieldValue);
    if (!sDefaultValue.isEmpty()) {
        txtFieldValue->setText(sDefaultValue);
        txtFieldValue->selectAll();
    }
    txtFieldValue->setFocus();
    ReadyToShow();
}

void frmInputBox::cmdOK_Click() {
    if (!modCommon::ValidateTextBox(txtFieldValue, mobjRules))
        return;
    msFieldValue = txtFieldValue->text();
    Confirm();
}
