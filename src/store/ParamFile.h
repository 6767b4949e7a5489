#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

// The parameter file, on bytes alone: each parameter a scrambled name line, length line and value,
// in the code page. Nothing here looks at the file system.
namespace modParamFile {

// A parameter read: its name in the code page's bytes and its value unscrambled but not decoded.
struct RawParameter {
    QByteArrayView Name;
    QByteArrayView Value;
};

// How reading a parameter file ended.
enum class Outcome { Complete, Malformed, CutShort };

// The file's bytes; none where a name or value holds a character the code page cannot.
std::optional<QByteArray> Write(const std::vector<std::pair<QString, QString>>& parameters);

// Appends the file's parameters to parameters; they point into plainBuffer, which is sized to the
// bytes and may be kept from file to file. With bContentMayWait, stops at "Content", kept with an
// empty value, and clears bDecode.
Outcome Parse(QByteArrayView bytes, QByteArray& plainBuffer, std::vector<RawParameter>& parameters,
              bool bContentMayWait, bool& bDecode);

} // namespace modParamFile
