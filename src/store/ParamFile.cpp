#include "store/ParamFile.h"

#include "common/Codepage.h"
#include "store/Scrambler.h"

#include <charconv>
#include <cstring>

namespace modParamFile {
namespace {
const QByteArray kLineEnd("\r\n");
const QByteArray kScrambledNamePrefix = modCommon::EnOrDeCode(QByteArray("[ParameterName="));
const QByteArray kScrambledLengthPrefix = modCommon::EnOrDeCode(QByteArray("[ParameterLength="));
} // namespace

std::optional<QByteArray> Write(const std::vector<std::pair<QString, QString>>& parameters) {
    QByteArray bytes;
    for (const auto& [name, value] : parameters) {
        const auto plain = modCodepage::Encode(value);
        const auto plainName = modCodepage::Encode(name);
        if (!plain || !plainName)
            return std::nullopt;
        bytes += modCommon::EnOrDeCode(("[ParameterName=" + *plainName + "]")) + kLineEnd;
        bytes += modCommon::EnOrDeCode("[ParameterLength=" + QByteArray::number(plain->size()) + "]") + kLineEnd;
        bytes += modCommon::EnOrDeCode(*plain) + kLineEnd;
    }
    return bytes;
}

Outcome Parse(QByteArrayView bytes, QByteArray& plainBuffer, std::vector<RawParameter>& parameters,
              bool bContentMayWait, bool& bDecode) {
    const qsizetype size = bytes.size();
    // Each line and value is unscrambled to the same place in a buffer of the file's size, kept
    // across files, and the parameters point into it: nothing is allocated per parameter.
    plainBuffer.resize(size);
    char* const plain = plainBuffer.data();
    auto unscramble = [&](qsizetype from, qsizetype length) {
        modCommon::EnOrDeCode(bytes.sliced(from, length), plain + from);
        return QByteArrayView(plain + from, length);
    };
    // The next CR LF from a position, or -1; lines are short, so a plain byte search serves best.
    auto lineEnd = [&](qsizetype from) -> qsizetype {
        while (from < size) {
            const void* cr = std::memchr(bytes.data() + from, '\r', size_t(size - from));
            if (!cr)
                return -1;
            const qsizetype at = static_cast<const char*>(cr) - bytes.data();
            if (at + 1 < size && bytes[at + 1] == '\n')
                return at;
            from = at + 1;
        }
        return -1;
    };
    qsizetype pos = 0;
    qsizetype lineStart = 0;
    QByteArrayView line; // as the file holds it: scrambled
    auto nextLine = [&] {
        const qsizetype end = lineEnd(pos);
        if (end < 0)
            return false;
        lineStart = pos;
        line = bytes.sliced(pos, end - pos);
        pos = end + kLineEnd.size();
        return true;
    };
    // A line is scrambled as a whole, reversed and mapped, so the fixed parts are checked as they
    // stand in the file and only what lies between them is unscrambled. True when the plain line is
    // prefix, something, "]": the scrambled line begins with the mapped "]" and ends with the
    // scrambled prefix.
    static const char kScrambledBracket = static_cast<char>(modCommon::ScrambleByte(']'));
    auto framed = [&](const QByteArray& scrambledPrefix) {
        return line.size() > scrambledPrefix.size() + 1 && line.front() == kScrambledBracket &&
               line.endsWith(scrambledPrefix);
    };
    auto inner = [&](const QByteArray& scrambledPrefix) {
        return unscramble(lineStart + 1, line.size() - scrambledPrefix.size() - 1);
    };

    while (pos < size) {
        if (!nextLine())
            return Outcome::CutShort;
        if (!framed(kScrambledNamePrefix))
            return Outcome::Malformed;
        const QByteArrayView name = inner(kScrambledNamePrefix);
        if (bContentMayWait && name == QByteArrayView("Content")) {
            parameters.push_back({name, QByteArrayView()});
            bDecode = false;
            return Outcome::Complete;
        }
        if (!nextLine())
            return Outcome::CutShort;
        qint64 length = 0;
        bool isCount = framed(kScrambledLengthPrefix);
        if (isCount) {
            const QByteArrayView digits = inner(kScrambledLengthPrefix);
            for (char c : digits)
                isCount = isCount && c >= '0' && c <= '9';
            const auto [end, error] = std::from_chars(digits.begin(), digits.end(), length);
            isCount = isCount && error == std::errc() && end == digits.end();
        }
        if (!isCount)
            return Outcome::Malformed;
        if (length > size - pos)
            return Outcome::CutShort;
        const QByteArrayView value = unscramble(pos, length);
        pos += length;
        const qsizetype end = lineEnd(pos);
        if (end < 0)
            return Outcome::CutShort;
        pos = end + kLineEnd.size();
        parameters.push_back({name, value});
    }
    return Outcome::Complete;
}

} // namespace modParamFile
