#pragma once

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

// The message that refuses sText, or empty when the text passes.
QString TextRefusal(const QString& sText, const clsTextRules& rules);

} // namespace modCommon

namespace modText {

// Stored texts end their lines with CR LF; text boxes and terminals use "\n".
QString ToDisplayLineBreaks(const QString& sStored);
QString ToStoredLineBreaks(const QString& sDisplayed);
// sText without the blanks at its end.
QString WithoutTrailingBlanks(const QString& sText);
// Text from the store for a terminal: control characters (C0, DEL, C1) as "\xHH" and the backslash
// doubled, so a crafted name or subject can neither forge a line of output nor drive the terminal.
QString ForTerminal(const QString& sText);

} // namespace modText

namespace modCommon {

// What a memo's subject may hold, in the compose window and wherever else a memo is written.
clsTextRules SubjectRules();

} // namespace modCommon
