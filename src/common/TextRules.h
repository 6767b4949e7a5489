#pragma once

#include <QByteArray>
#include <QString>

// What a text field may hold: its name in messages, its length and the kinds of characters.
struct clsTextRules {
    QString sTextboxName;
    int iMaxCharacters = 0;
    bool bAllowEmptyString = false;
    bool bAllowCharaceters = false;
    bool bAllowNumbers = false;
    bool bAllowBothTypesOfBrackets = false;
    bool bAllowHyphens = false;
    bool bAllowUnderscores = false;
    bool bAllowSpaces = false;
    bool bAllowApostrophees = false;
    bool bAllowAmpersands = false;
    bool bAllowOther = false;
};

namespace modCommon {

// The message that refuses sText, or empty when the text passes. For a box that hides what is typed
// (bHidden) the message names the rule and never the characters typed.
QString TextRefusal(const QString& sText, const clsTextRules& rules, bool bHidden = false);

} // namespace modCommon

namespace modText {

// Stored texts end their lines with CR LF; text boxes and terminals use "\n".
QString ToDisplayLineBreaks(const QString& sStored);
QString ToStoredLineBreaks(const QString& sDisplayed);
// sText without the blanks at its end.
QString WithoutTrailingBlanks(const QString& sText);
// sText.toCaseFolded(), with plain ASCII folded by hand: names and keys are mostly ASCII, and a
// name that is folded already comes back shared, not copied.
QString CaseFolded(const QString& sText);
// CaseFolded(sText) == sText, without making the folded text.
bool IsCaseFolded(const QString& sText);
// sA.toUpper() == sB.toUpper(), without making either for plain ASCII.
bool SameUpperCase(const QString& sA, const QString& sB);
// sText.toUpper(), with plain ASCII done by hand and shared when it is upper case already.
QString UpperCase(const QString& sText);
// Text from the store for a terminal: control characters (C0, DEL, C1) as "\xHH" and the backslash
// doubled, so a crafted name or subject can neither forge a line of output nor drive the terminal.
QString ForTerminal(const QString& sText);
// A text made for showing already (a shown full name, an expanded list of names), for a terminal:
// control and format characters escaped as ForTerminal escapes them, backslashes left as they are, so
// an escape the text shows already is not escaped a second time.
QString ShownForTerminal(const QString& sShown);
// A name or path as the file system holds it, for a terminal: bytes that are no UTF-8 text as "\xHH",
// the rest as ForTerminal shows it (so a name spelled with a backslash shows it doubled).
QString BytesForTerminal(const QByteArray& bytes);
// A full name read from a file, as every list and message shows it: held to the length the account
// dialog allows, control and invisible format characters shown as ForTerminal shows them, and other
// blanks shown as plain blanks (the dialog stores none of these, so only a forged file holds them).
QString ShownName(const QString& sFullName);
// What a shown name looks like to a reader: letter case, blanks and the letters that pass for one
// another (l, I and 1; O and 0) ignored. Two names with one look cannot be told apart in a list.
QString NameLook(const QString& sShownName);

} // namespace modText

namespace modCommon {

// A field that may hold every kind of character, up to a length.
clsTextRules AnyTextRules(const QString& sTextboxName, int iMaxCharacters, bool bAllowEmptyString);
// What a memo's subject may hold, in the compose window and wherever else a memo is written.
clsTextRules SubjectRules();
// What the account fields may hold when an account is made or its details are changed. A password
// being checked is taken as AnyTextRules, so that any that can have been set is accepted.
clsTextRules UserIDRules();
clsTextRules FullNameRules();
clsTextRules TelephoneNumberRules();
clsTextRules PasswordRules();

} // namespace modCommon
