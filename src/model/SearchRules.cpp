#include "model/SearchRules.h"

#include "common/Codepage.h"

#include <QChar>
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace modSearchRules {
namespace {

// Letters that a language's alphabet holds apart from the plain letter they are written with; its
// speakers do not find "å" when they look for "a". Lower case.
QString OwnLetters(const QLocale& locale) {
    switch (locale.language()) {
    case QLocale::Danish:
    case QLocale::NorwegianBokmal:
    case QLocale::NorwegianNynorsk:
        return QStringLiteral(u"æøå");
    case QLocale::Swedish:
    case QLocale::Finnish:
        return QStringLiteral(u"åäö");
    case QLocale::Icelandic:
        return QStringLiteral(u"áðéíóúýþæö");
    case QLocale::Estonian:
        return QStringLiteral(u"šžõäöü");
    case QLocale::Spanish:
        return QStringLiteral(u"ñ");
    case QLocale::Turkish:
        return QStringLiteral(u"çğıöşü");
    case QLocale::Hungarian:
        return QStringLiteral(u"öőüű");
    case QLocale::Czech:
        return QStringLiteral(u"čřšž");
    case QLocale::Polish:
        return QStringLiteral(u"ąćęłńóśźż");
    case QLocale::Croatian:
    case QLocale::Slovenian:
    case QLocale::Bosnian:
        return QStringLiteral(u"čćđšž");
    default:
        return QString();
    }
}

// Letters that carry no mark to remove but are spelt with plain letters when compared.
QString SpeltOut(char32_t c) {
    switch (c) {
    case U'æ':
        return QStringLiteral("ae");
    case U'œ':
        return QStringLiteral("oe");
    case U'ø':
        return QStringLiteral("o");
    case U'ð':
    case U'đ':
        return QStringLiteral("d");
    case U'þ':
        return QStringLiteral("th");
    case U'ß':
        return QStringLiteral("ss");
    case U'ł':
        return QStringLiteral("l");
    default:
        return QString();
    }
}

bool IsMark(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// True when sWord occurs in sText. A memo's text is long and a word short: the places where the
// word's first and last characters both stand are found eight at a time, and only those are
// compared whole.
bool Contains(QStringView sText, QStringView sWord) {
#if defined(__SSE2__)
    const qsizetype m = sWord.size();
    const qsizetype places = sText.size() - m + 1;
    if (m >= 2 && places >= 8) {
        const char16_t* text = sText.utf16();
        const char16_t* word = sWord.utf16();
        const __m128i first = _mm_set1_epi16(static_cast<short>(word[0]));
        const __m128i last = _mm_set1_epi16(static_cast<short>(word[m - 1]));
        qsizetype at = 0;
        for (; at + 8 <= places; at += 8) {
            const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
            const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + m - 1));
            // Two bits for each of the eight places.
            auto both = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(starts, first), _mm_cmpeq_epi16(ends, last))));
            while (both != 0) {
                const int bit = __builtin_ctz(both);
                const char16_t* place = text + at + bit / 2;
                if (std::memcmp(place + 1, word + 1, size_t(m - 2) * sizeof(char16_t)) == 0)
                    return true;
                both &= ~(3U << bit);
            }
        }
        return sText.sliced(at).contains(sWord);
    }
#endif
    return sText.contains(sWord);
}

} // namespace

clsFolding::clsFolding(const QLocale& locale) : msOwnLetters(OwnLetters(locale)), mTable(kTableSize) {
    for (char16_t c = 0; c < kTableSize; ++c) {
        const QString folded = FoldSlowly(c);
        Folded& entry = mTable[c];
        // Every character of these ranges folds to three characters at most ("¾" to "3⁄4").
        entry.Length = static_cast<quint8>(std::min<qsizetype>(folded.size(), 3));
        for (quint8 i = 0; i < entry.Length; ++i)
            entry.Chars[i] = folded[i].unicode();
    }
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const QString decoded = modCodepage::Decode(QByteArrayView(&byte, 1));
        const char16_t c = decoded[0].unicode();
        if (c < kTableSize) {
            mByteTable[size_t(b)] = mTable[c];
            continue;
        }
        const QString folded = FoldSlowly(c);
        Folded& entry = mByteTable[size_t(b)];
        entry.Length = static_cast<quint8>(std::min<qsizetype>(folded.size(), 3));
        for (quint8 i = 0; i < entry.Length; ++i)
            entry.Chars[i] = folded[i].unicode();
    }
}

void clsFolding::FoldBytesInto(QByteArrayView bytes, QString& sOut) const {
    const qsizetype start = sOut.size();
    // Room for the longest folding of every byte, so the loop never grows the buffer.
    sOut.resize(start + 3 * bytes.size());
    char16_t* out = reinterpret_cast<char16_t*>(sOut.data()) + start;
    char16_t* const begin = out;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* const end = in + bytes.size();
    // Texts are mostly ASCII, where folding is taking letters to lower case: blocks of ASCII are
    // folded by arithmetic the compiler can do many bytes at a time, the rest by the table.
    constexpr ptrdiff_t kBlock = 32;
    while (in < end) {
        if (end - in >= kBlock) {
            unsigned char high = 0;
            for (ptrdiff_t i = 0; i < kBlock; ++i)
                high |= in[i];
            if (!(high & 0x80)) {
                for (ptrdiff_t i = 0; i < kBlock; ++i) {
                    const unsigned char c = in[i];
                    out[i] = char16_t(c + (static_cast<unsigned char>(c - 'A') < 26 ? 32 : 0));
                }
                in += kBlock;
                out += kBlock;
                continue;
            }
        }
        const ptrdiff_t count = std::min(kBlock, end - in);
        for (ptrdiff_t i = 0; i < count; ++i) {
            const Folded& entry = mByteTable[in[i]];
            out[0] = entry.Chars[0];
            if (entry.Length > 1) {
                out[1] = entry.Chars[1];
                out[2] = entry.Chars[2];
            }
            out += entry.Length;
        }
        in += count;
    }
    sOut.resize(start + (out - begin));
}

QString clsFolding::FoldSlowly(char32_t c) const {
    const QString lower = QString::fromUcs4(&c, 1).toCaseFolded();
    if (!msOwnLetters.isEmpty() && lower.size() == 1 && msOwnLetters.contains(lower[0]))
        return lower;
    QString folded;
    const QList<uint> decomposed = lower.normalized(QString::NormalizationForm_KD).toUcs4();
    for (const uint part : decomposed) {
        if (IsMark(part))
            continue;
        const QString spelt = SpeltOut(part);
        if (!spelt.isEmpty())
            folded += spelt;
        else {
            const char32_t one = part;
            folded += QString::fromUcs4(&one, 1).toCaseFolded();
        }
    }
    return folded;
}

void clsFolding::FoldInto(QStringView sText, QString& sOut) const {
    const qsizetype start = sOut.size();
    // Most characters fold to one; the buffer grows only for those that are spelt out.
    sOut.resize(start + sText.size());
    QChar* out = sOut.data() + start;
    qsizetype used = 0;
    qsizetype room = sText.size();
    for (qsizetype i = 0; i < sText.size(); ++i) {
        const char16_t c = sText[i].unicode();
        if (c < kTableSize && mTable[c].Length == 1) {
            out[used++] = QChar(mTable[c].Chars[0]);
            continue;
        }
        QString slow;
        QStringView folded;
        if (c < kTableSize) {
            folded = QStringView(mTable[c].Chars.data(), mTable[c].Length);
        } else if (QChar::isHighSurrogate(c) && i + 1 < sText.size() && sText[i + 1].isLowSurrogate()) {
            slow = FoldSlowly(QChar::surrogateToUcs4(c, sText[i + 1].unicode()));
            folded = slow;
            ++i;
        } else {
            slow = FoldSlowly(c);
            folded = slow;
        }
        if (folded.size() > 1) {
            room += folded.size() - 1;
            sOut.resize(start + room);
            out = sOut.data() + start;
        }
        for (const QChar part : folded)
            out[used++] = part;
        // A character that folds to nothing (a lone mark) leaves its place unused.
        if (folded.isEmpty())
            --room;
    }
    sOut.resize(start + used);
}

QString clsFolding::Fold(QStringView sText) const {
    QString folded;
    FoldInto(sText, folded);
    return folded;
}

QStringList QueryWords(const QString& sQuery, const clsFolding& folding) {
    QStringList words;
    // Tabs, line breaks and other blanks separate words as spaces do.
    for (const QString& typed : sQuery.simplified().split(u' ', Qt::SkipEmptyParts)) {
        const QString folded = folding.Fold(typed);
        if (!folded.trimmed().isEmpty() && !words.contains(folded))
            words << folded;
    }
    return words;
}

clsMemoMatcher::clsMemoMatcher(const QString& sQuery, const QLocale& locale, const std::vector<SearchAccount>& accounts)
    : mFolding(locale), msWords(QueryWords(sQuery, mFolding)) {
    mAccountsHolding.resize(static_cast<size_t>(msWords.size()));
    for (const SearchAccount& account : accounts) {
        const QString id = mFolding.Fold(account.UserID);
        const QString name = mFolding.Fold(account.FullName);
        for (qsizetype w = 0; w < msWords.size(); ++w)
            if (id.contains(msWords[w]) || name.contains(msWords[w]))
                mAccountsHolding[static_cast<size_t>(w)].insert(account.UserID.toUpper());
    }
}

bool clsMemoMatcher::NameMatches(int iWord, QStringView sUserID) const {
    // User IDs ignore letter case; an ID without an account can only match by itself.
    if (mAccountsHolding[static_cast<size_t>(iWord)].contains(sUserID.toString().toUpper()))
        return true;
    msName.resize(0);
    mFolding.FoldInto(sUserID, msName);
    return msName.contains(msWords[iWord]);
}

bool clsMemoMatcher::Matches(const SearchedMemo& memo, bool bWholeMemo) const {
    if (msWords.isEmpty())
        return false;
    msSubject.resize(0);
    mFolding.FoldInto(memo.Subject, msSubject);
    // The text is folded only when a word is not found elsewhere.
    bool contentFolded = false;
    for (qsizetype w = 0; w < msWords.size(); ++w) {
        const QString& word = msWords[w];
        const int index = static_cast<int>(w);
        if (msSubject.contains(word) || NameMatches(index, memo.From))
            continue;
        if (!bWholeMemo)
            return false;
        if (!contentFolded) {
            msContent.resize(0);
            mFolding.FoldBytesInto(memo.Content, msContent);
            contentFolded = true;
        }
        if (Contains(msContent, word))
            continue;
        bool recipient = false;
        if (memo.Recipients)
            for (const QString& userID : *memo.Recipients)
                if ((recipient = NameMatches(index, userID)))
                    break;
        if (!recipient)
            return false;
    }
    return true;
}

} // namespace modSearchRules
