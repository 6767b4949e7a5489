#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// Parameter files are written in Windows-1252. Every byte decodes; a character that the code page
// cannot hold is reported, never replaced.
namespace modCodepage {

QString Decode(QByteArrayView bytes);
// Decode(bytes) == text, without making the text.
bool Equals(QByteArrayView bytes, QStringView text);
std::optional<QByteArray> Encode(const QString& text);
bool CanEncode(const QString& text);

} // namespace modCodepage
