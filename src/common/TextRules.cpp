/*
 * Checks what is typed into a text box against a clsTextRules and words the refusal, and provides
 * the text helpers that fold case, convert line breaks and escape stored names for terminals.
 * TextRefusal trims trailing blanks and tests length and emptiness. It then sorts each character
 * into a CharClass, whose flag in the rules decides it, and finally tries allowed characters
 * against the Windows-1252 store through modCodepage. The ASCII fast paths share ScanLetters and
 * fall back to Qt's full Unicode functions whenever a code unit is 0x80 or above. The escaping
 * helpers build on ForTerminal.
 */
#include "common/TextRules.h"

#include <algorithm>

#include "common/Codepage.h"

#include <QStringList>
#include <utility>

namespace {

// The class a character belongs to, in the order that decides how a refused one is reported.
enum class CharClass { Letter, Digit, Bracket, Hyphen, Underscore, Space, Apostrophe, Ampersand, Other };

// Only ASCII letters and digits get their own class. An accented letter, any other non-ASCII
// character and a surrogate half all fall to Other, so they pass only under bAllowOther.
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
    // Reached only for a value outside the enumerators, which is then refused.
    return false;
}

// The characters of sText, a surrogate pair taken as one character.
QStringList Characters(const QString& sText) {
    QStringList characters;
    for (qsizetype i = 0; i < sText.size(); ++i) {
        // A high surrogate without a following low one, or a lone low surrogate, stays a one-unit
        // item, so every code unit of sText lands in exactly one item.
        if (sText.at(i).isHighSurrogate() && i + 1 < sText.size() && sText.at(i + 1).isLowSurrogate()) {
            characters << sText.mid(i, 2);
            ++i;
        } else {
            characters << QString(sText.at(i));
        }
    }
    return characters;
}

// A refused character as the message names it: characters that would show as a blank are named.
QString ReportedAs(const QString& sCharacter) {
    // Only the first code unit is examined. For a surrogate pair that unit's category is
    // Surrogate, so the pair itself is returned.
    const QChar c = sCharacter.at(0);
    if (c == '\t')
        return QStringLiteral("tab");
    if (c == '\n' || c == '\r')
        return QStringLiteral("line break");
    if (c == QChar(0xA0))
        return QStringLiteral("non-breaking space");
    // The code is printed in decimal, so U+0007 gives "control character 7". Tab, LF and CR never
    // get here.
    if (c.category() == QChar::Other_Control)
        return QStringLiteral("control character %1").arg(c.unicode());
    // The hex is padded to four digits and upper-cased, so U+200B gives "invisible character
    // U+200B".
    if (c.isSpace() || c.category() == QChar::Other_Format)
        return QStringLiteral("invisible character U+") +
               QString::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return sCharacter;
}

// The kinds of characters the rules allow, as a hidden box's refusal names them.
QString AllowedKinds(const clsTextRules& rules) {
    // Listed in CharClass order, so the message names the kinds in the order the classes are
    // checked.
    const std::pair<bool, const char*> kinds[] = {
        {rules.bAllowCharaceters, "letters"},          {rules.bAllowNumbers, "digits"},
        {rules.bAllowBothTypesOfBrackets, "brackets"}, {rules.bAllowHyphens, "hyphens"},
        {rules.bAllowUnderscores, "underscores"},      {rules.bAllowSpaces, "spaces"},
        {rules.bAllowApostrophees, "apostrophes"},     {rules.bAllowAmpersands, "ampersands"},
        {rules.bAllowOther, "other characters"}};
    QStringList allowed;
    for (const auto& [bAllowed, name] : kinds) {
        if (bAllowed)
            allowed << QString::fromLatin1(name);
    }
    if (allowed.isEmpty())
        return QStringLiteral("no characters");
    // Joined as prose: letters, digits and hyphens give "letters, digits and hyphens", and a
    // single kind is returned alone.
    const QString last = allowed.takeLast();
    return allowed.isEmpty() ? last : allowed.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// A report is skipped when the list built so far already contains it anywhere, ignoring case, so a
// character typed many times is named once. bSeveral turns true only when a second distinct report
// is appended.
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
    // For "Full Name" refusing "#", this yields "The following character is not allowed to be used
    // in the Full Name - Please re-enter the Full Name:", then CR LF, then "#".
    return start + sWhat + sName + QStringLiteral(" - Please re-enter the ") + sName + QStringLiteral(":\r\n") + sList;
}

} // namespace

namespace modCommon {

QString TextRefusal(const QString& sText, const clsTextRules& rules, bool bHidden) {
    // Trailing blanks are dropped before counting, so "ab  " measures 2 and a text of blanks alone
    // counts as empty. Length is in UTF-16 units, so a surrogate pair counts 2.
    const QString text = modText::WithoutTrailingBlanks(sText);
    const qsizetype length = text.size();
    const QString& name = rules.sTextboxName;
    // The checks run in a fixed order and the first failure wins: too long, then empty, then
    // refused kinds, then characters the store cannot encode.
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
        // Letters are named upper-cased, so a and A merge in RefusedList, and a refused space is
        // named by the word "spaces" rather than shown as a blank. Only an allowed character is
        // then tried against the code page.
        if (!IsAllowed(cls, rules))
            refused << (cls == CharClass::Letter  ? character.toUpper()
                        : cls == CharClass::Space ? QStringLiteral("spaces")
                                                  : ReportedAs(character));
        else if (!bHidden && !modCodepage::CanEncode(character))
            unstorable << ReportedAs(character);
    }
    // What was typed into a hidden box is never shown, so the message names the rule instead.
    if (bHidden && !refused.isEmpty())
        return QStringLiteral("The ") + name + QStringLiteral(" may only contain ") + AllowedKinds(rules) +
               QStringLiteral(" - Please re-enter the ") + name;
    // One flag serves both lists, since RefusedList resets it and at most one list becomes a
    // message.
    bool several = false;
    if (!refused.isEmpty()) {
        const QString list = RefusedList(refused, several);
        const QString what = several ? QStringLiteral("are not allowed to be used in the ")
                                     : QStringLiteral("is not allowed to be used in the ");
        return RefusalMessage(what, name, list, several);
    }
    // The store keeps its texts in the Windows-1252 code page; a character outside it could not be
    // saved, so it is refused here rather than failing later. A hidden box holds a password, which
    // is only ever hashed, so any character serves there.
    if (!unstorable.isEmpty()) {
        // A Chinese character, for instance, ends up here even where bAllowOther lets it past the
        // class check.
        const QString list = RefusedList(unstorable, several);
        return RefusalMessage(QStringLiteral("cannot be stored in the "), name, list, several);
    }
    return QString();
}

} // namespace modCommon

namespace modText {

QString ToDisplayLineBreaks(const QString& sStored) {
    return QString(sStored).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// CR LF is first collapsed to LF so that text already in stored form is not doubled: "a\r\nb\n"
// becomes "a\r\nb\r\n". A lone CR is left as it is.
QString ToStoredLineBreaks(const QString& sDisplayed) {
    return ToDisplayLineBreaks(sDisplayed).replace('\n', QStringLiteral("\r\n"));
}

QString WithoutTrailingBlanks(const QString& sText) {
    qsizetype length = sText.size();
    // Only U+0020 counts as a blank, so a trailing tab or non-breaking space stays.
    while (length > 0 && sText.at(length - 1) == ' ')
        --length;
    return sText.left(length);
}

namespace {
struct Letters {
    bool NonAscii = false;
    bool Capital = false; // an ASCII capital
};

// One pass without branches, which the compiler can do many characters at a time.
Letters ScanLetters(const QString& sText) {
    const char16_t* chars = QStringView(sText).utf16();
    char16_t allBits = 0;
    char16_t capital = 0;
    for (qsizetype i = 0; i < sText.size(); ++i) {
        allBits |= chars[i];
        // The subtraction wraps for units below 'A', so only 'A'-'Z' land under 26: 'Z' gives 25,
        // 'a' gives 32, and a space wraps to 0xFFDF.
        capital |= char16_t(char16_t(chars[i] - u'A') < 26);
    }
    // Or-ing every unit leaves a bit at 0x80 or above exactly when some unit is 0x80 or above.
    return {allBits >= 0x80, capital != 0};
}
} // namespace

QString CaseFolded(const QString& sText) {
    const Letters letters = ScanLetters(sText);
    // Qt's folding is used for any non-ASCII text. Without an ASCII capital, the argument is
    // returned as it stands.
    if (letters.NonAscii)
        return sText.toCaseFolded();
    if (!letters.Capital)
        return sText;
    QString folded = sText;
    for (QChar& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return folded;
}

bool IsCaseFolded(const QString& sText) {
    const Letters letters = ScanLetters(sText);
    return letters.NonAscii ? sText.toCaseFolded() == sText : !letters.Capital;
}

namespace {
bool IsAscii(const QString& sText) {
    return !ScanLetters(sText).NonAscii;
}

char16_t AsciiUpper(char16_t c) {
    return c >= 'a' && c <= 'z' ? char16_t(c - ('a' - 'A')) : c;
}
} // namespace

bool SameUpperCase(const QString& sA, const QString& sB) {
    // Full Unicode upper-casing can change a text's length, so the size test belongs to the ASCII
    // path only.
    if (!IsAscii(sA) || !IsAscii(sB))
        return sA.toUpper() == sB.toUpper();
    if (sA.size() != sB.size())
        return false;
    for (qsizetype i = 0; i < sA.size(); ++i)
        if (AsciiUpper(sA[i].unicode()) != AsciiUpper(sB[i].unicode()))
            return false;
    return true;
}

QString UpperCase(const QString& sText) {
    if (!IsAscii(sText))
        return sText.toUpper();
    // Returns the argument itself when no ASCII lower-case letter is present.
    if (std::none_of(sText.begin(), sText.end(), [](QChar c) { return c >= 'a' && c <= 'z'; }))
        return sText;
    QString upper = sText;
    for (QChar& c : upper)
        c = QChar(AsciiUpper(c.unicode()));
    return upper;
}

QString ForTerminal(const QString& sText) {
    QString shown;
    shown.reserve(sText.size());
    for (const QChar c : sText) {
        const char16_t u = c.unicode();
        if (u == '\\')
            shown += QStringLiteral("\\\\");
        else if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            shown += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        // Invisible format characters (a right-to-left override, say) would make a line read otherwise.
        else if (c.category() == QChar::Other_Format)
            shown += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

QString ShownForTerminal(const QString& sShown) {
    QString shown;
    shown.reserve(sShown.size());
    qsizetype from = 0;
    // The index runs one past the end so the text after the last backslash is flushed. Each
    // backslash found is written back single and never reaches ForTerminal, while a real line feed
    // in a piece still becomes \x0a.
    for (qsizetype i = 0; i <= sShown.size(); ++i) {
        if (i < sShown.size() && sShown[i] != '\\')
            continue;
        shown += ForTerminal(sShown.mid(from, i - from));
        if (i < sShown.size())
            shown += u'\\';
        from = i + 1;
    }
    return shown;
}

QString BytesForTerminal(const QByteArray& bytes) {
    QString shown;
    qsizetype i = 0;
    while (i < bytes.size()) {
        // The longest run that is UTF-8 text is shown as ForTerminal shows text; a byte that begins no
        // such text as "\xHH", which the doubled backslash of a name's own keeps apart from it.
        qsizetype end = i;
        while (end < bytes.size()) {
            const auto lead = static_cast<unsigned char>(bytes[end]);
            // Lead bytes 0xC0, 0xC1 and 0xF5-0xFF get length 0 and never start a run, nor does a
            // stray continuation byte 0x80-0xBF.
            const int length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
            bool whole = length > 0 && end + length <= bytes.size();
            for (int k = 1; whole && k < length; ++k)
                whole = (static_cast<unsigned char>(bytes[end + k]) & 0xC0) == 0x80;
            if (whole && length > 1) {
                // A sequence with the right byte shape that Qt still decodes to U+FFFD also ends
                // the run.
                const QString decoded = QString::fromUtf8(bytes.mid(end, length));
                whole = !decoded.contains(QChar::ReplacementCharacter);
            }
            if (!whole)
                break;
            end += length;
        }
        shown += ForTerminal(QString::fromUtf8(bytes.mid(i, end - i)));
        // The byte that stopped the run is shown alone as \xHH and scanning resumes after it, so
        // bytes 61 62 FF 63 show as ab\xffc.
        if (end < bytes.size()) {
            shown += QStringLiteral("\\x%1").arg(int(static_cast<unsigned char>(bytes[end])), 2, 16, QLatin1Char('0'));
            ++end;
        }
        i = end;
    }
    return shown;
}

namespace {
// The longest full name the account dialog accepts.
constexpr qsizetype kLongestFullName = 40;
} // namespace

QString ShownName(const QString& sFullName) {
    QString name = WithoutTrailingBlanks(sFullName);
    // The name is cut at 40 code units after trimming and marked with a trailing ellipsis U+2026;
    // reserve leaves one extra unit for that ellipsis.
    const bool cut = name.size() > kLongestFullName;
    if (cut)
        name.truncate(kLongestFullName);
    QString shown;
    shown.reserve(name.size() + 1);
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u == '\\' || u < 0x20 || (u >= 0x7F && u <= 0x9F))
            shown += ForTerminal(QString(c));
        else if (c.category() == QChar::Other_Format || c.isSurrogate())
            shown += u < 0x100 ? QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'))
                               : QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else if (c.isSpace())
            shown += u' ';
        else
            shown += c;
    }
    if (cut)
        shown += QChar(0x2026);
    return shown;
}

QString NameLook(const QString& sShownName) {
    QString look;
    look.reserve(sShownName.size());
    for (const QChar c : CaseFolded(sShownName)) {
        if (c.isSpace())
            continue;
        switch (c.unicode()) {
        case u'l':
        case u'1':
        case u'|':
            look += u'i';
            break;
        case u'0':
            look += u'o';
            break;
        default:
            look += c;
        }
    }
    return look;
}

} // namespace modText

namespace modCommon {

// Every kind is allowed; only length and emptiness come from the caller.
clsTextRules AnyTextRules(const QString& sTextboxName, int iMaxCharacters, bool bAllowEmptyString) {
    return clsTextRules{.sTextboxName = sTextboxName,
                        .iMaxCharacters = iMaxCharacters,
                        .bAllowEmptyString = bAllowEmptyString,
                        .bAllowCharaceters = true,
                        .bAllowNumbers = true,
                        .bAllowBothTypesOfBrackets = true,
                        .bAllowHyphens = true,
                        .bAllowUnderscores = true,
                        .bAllowSpaces = true,
                        .bAllowApostrophees = true,
                        .bAllowAmpersands = true,
                        .bAllowOther = true};
}

clsTextRules SubjectRules() {
    return AnyTextRules(QStringLiteral("Subject"), 200, false);
}

clsTextRules UserIDRules() {
    // Flags not named keep the clsTextRules default of false, so a User ID may not be empty, nor
    // hold spaces, brackets or apostrophes.
    return clsTextRules{.sTextboxName = QStringLiteral("User ID"),
                        .iMaxCharacters = 20,
                        .bAllowCharaceters = true,
                        .bAllowNumbers = true,
                        .bAllowHyphens = true,
                        .bAllowUnderscores = true};
}

clsTextRules FullNameRules() {
    // The limit is the same 40 that ShownName cuts at, so a name that passes here is shown whole.
    return clsTextRules{.sTextboxName = QStringLiteral("Full Name"),
                        .iMaxCharacters = int(modText::kLongestFullName),
                        .bAllowCharaceters = true,
                        .bAllowNumbers = true,
                        .bAllowHyphens = true,
                        .bAllowSpaces = true,
                        .bAllowApostrophees = true,
                        .bAllowAmpersands = true};
}

clsTextRules TelephoneNumberRules() {
    return clsTextRules{.sTextboxName = QStringLiteral("Telephone Number"),
                        .iMaxCharacters = 30,
                        .bAllowEmptyString = true,
                        .bAllowCharaceters = true,
                        .bAllowNumbers = true,
                        .bAllowBothTypesOfBrackets = true,
                        .bAllowHyphens = true,
                        .bAllowSpaces = true,
                        .bAllowAmpersands = true};
}

clsTextRules PasswordRules() {
    // Every kind but Other is allowed, and letters are ASCII only, so an accented letter or a sign
    // such as ! is refused.
    clsTextRules rules = AnyTextRules(QStringLiteral("Password"), 20, false);
    rules.bAllowOther = false;
    return rules;
}

} // namespace modCommon
