#pragma once

#include <QString>

// Password verifiers of the account file: "pbkdf2-sha256$count$salt$key" (PBKDF2-HMAC-SHA-256, hex
// salt and key). Any value without the marker is an old account's password in the clear.
namespace modPassword {

inline constexpr qint32 kIterationCount = 600000;

// A new-form verifier of sPassword with a fresh random salt.
QString MakeVerifier(const QString& sPassword);
bool IsNewForm(const QString& sVerifier);
// A value with the marker whose fields are out of bounds: the account file was tampered with.
bool IsMalformed(const QString& sVerifier);
// Letter case is ignored; a malformed verifier never matches.
bool Matches(const QString& sVerifier, const QString& sPassword);

// Tests only: makes new verifiers with lCount iterations (0 restores the program's count), so that
// tests need not pay for the real count.
void SetIterationCountForTests(qint32 lCount);

} // namespace modPassword
