#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace modCommon {

// Scrambles a line of a parameter file, or unscrambles it: the bytes are reversed and each is moved
// to the same position in its partner band. Applying it twice gives the text back.
QByteArray EnOrDeCode(const QByteArray& sText);
// The same into a buffer the caller keeps, so that reading a file needs no allocation per line.
void EnOrDeCode(QByteArrayView sText, QByteArray& result);
// The same into sText.size() bytes at out, which must not overlap sText.
void EnOrDeCode(QByteArrayView sText, char* out);

// The byte that one byte maps to (the character map alone, without the reversal).
unsigned char ScrambleByte(unsigned char c);

} // namespace modCommon
