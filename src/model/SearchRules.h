#pragma once

#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// What makes a memo a match for the words the user typed: every word occurs, letter case and
// accents ignored as the locale's language ignores them, in the subject, the text, or the user ID or
// full name of the sender or a recipient. Values only: nothing here reads the store or the screen.
namespace modSearchRules {

// Text as it is compared: case folded, accents and other marks removed, letters such as "æ" and "ß"
// spelt out ("ae", "ss"), except the letters the locale's language counts as letters of their own
// (Danish "å", Swedish "ä", Spanish "ñ"), which only lose their case.
class clsFolding {
public:
    explicit clsFolding(const QLocale& locale);

    QString Fold(QStringView sText) const;
    // Appends the folded form of sText to sOut, reusing its memory.
    void FoldInto(QStringView sText, QString& sOut) const;
    // The same for text in the code page of the files, without decoding it first.
    void FoldBytesInto(QByteArrayView bytes, QString& sOut) const;

private:
    // The folded form of each character of the Latin ranges, which hold every character a memo file
    // can carry but a few punctuation marks: up to three characters each.
    struct Folded {
        std::array<char16_t, 3> Chars{};
        quint8 Length = 0;
    };
    static constexpr char16_t kTableSize = 0x250;
    QString FoldSlowly(char32_t c) const;

    QString msOwnLetters;
    std::vector<Folded> mTable;
    // By byte of the code page.
    std::array<Folded, 256> mByteTable{};
};

// The words of a query: separated by blanks, each folded; empty words dropped, repeats kept once.
QStringList QueryWords(const QString& sQuery, const clsFolding& folding);

// An account as the search sees it.
struct SearchAccount {
    QString UserID;
    QString FullName;
};

// A memo's values the search compares.
struct SearchedMemo {
    QStringView Subject;
    // The text as the file holds it, in the code page of the files.
    QByteArrayView Content;
    QStringView From;
    const QStringList* Recipients = nullptr;
};

// One query, ready to be compared with many memos. Not to be shared between threads: it keeps
// scratch buffers between memos.
class clsMemoMatcher {
public:
    clsMemoMatcher(const QString& sQuery, const QLocale& locale, const std::vector<SearchAccount>& accounts);

    bool IsEmpty() const { return msWords.isEmpty(); }
    const QStringList& Words() const { return msWords; }
    // True when every word occurs in the memo. bWholeMemo false compares the subject and the sender
    // only: the text and the recipients of a memo in "[New Memos]" are not shown before it is opened.
    bool Matches(const SearchedMemo& memo, bool bWholeMemo) const;

private:
    bool NameMatches(int iWord, QStringView sUserID) const;

    clsFolding mFolding;
    QStringList msWords;
    // For each word, the upper-case IDs of the accounts whose ID or full name holds it.
    std::vector<QSet<QString>> mAccountsHolding;
    mutable QString msSubject;
    mutable QString msContent;
    mutable QString msName;
};

} // namespace modSearchRules
