/*
 * Converts between Windows-1252 bytes and UTF-16 text, one byte to one code unit, so byte and
 * code-unit counts always match. ToUnicode is the single mapping: identity outside 0x80-0x9F and a
 * kHighControls lookup inside it. FromUnicode inverts that mapping once into a lazily built table,
 * which Encode consults only for characters off the identity ranges. Decode never fails, while
 * Encode returns no value as soon as one character has no byte.
 */
#include "common/Codepage.h"

#include <QHash>
#include <array>

namespace modCodepage {
namespace {

// Bytes 0x80-0x9F; the five bytes Windows-1252 leaves unassigned keep their C1 code points.
constexpr std::array<char16_t, 32> kHighControls{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80];
    return byte;
}

const QHash<char16_t, unsigned char>& FromUnicode() {
    static const QHash<char16_t, unsigned char> table = [] {
        QHash<char16_t, unsigned char> t;
        for (int b = 0; b < 256; ++b)
            t.insert(ToUnicode(static_cast<unsigned char>(b)), static_cast<unsigned char>(b));
        return t;
    }();
    return table;
}

} // namespace

QString Decode(QByteArrayView bytes) {
    // Outside 0x80-0x9F the code page is Latin-1, which Qt converts fastest.
    // Looked for without branches, so the compiler can test many bytes at a time.
    unsigned char highControls = 0;
    for (const char b : bytes)
        highControls |= static_cast<unsigned char>((static_cast<unsigned char>(b) & 0xE0) == 0x80);
    if (!highControls)
        return QString::fromLatin1(bytes);
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(ToUnicode(static_cast<unsigned char>(bytes[i])));
    return text;
}

bool Equals(QByteArrayView bytes, QStringView text) {
    if (bytes.size() != text.size())
        return false;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (text[i].unicode() != ToUnicode(static_cast<unsigned char>(bytes[i])))
            return false;
    return true;
}

std::optional<QByteArray> Encode(const QString& text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80 || (c >= 0xA0 && c < 0x100)) {
            bytes[i] = static_cast<char>(c);
            continue;
        }
        auto it = FromUnicode().find(c);
        if (it == FromUnicode().end())
            return std::nullopt;
        bytes[i] = static_cast<char>(it.value());
    }
    return bytes;
}

bool CanEncode(const QString& text) {
    return Encode(text).has_value();
}

} // namespace modCodepage
