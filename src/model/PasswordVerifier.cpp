/*
 * Creates and checks PBKDF2-HMAC-SHA-256 password verifiers through OpenSSL. MakeVerifier draws a
 * random salt, derives a key with the program's count or the tests' count, and formats the marker
 * string. Matches compares an old clear value byte for byte, or parses the new form with
 * SplitFields and Parse and compares a freshly derived key. IsMalformed uses the same SplitFields,
 * so both apply one set of bounds. Every temporary copy of a password is wiped after use, and
 * library failures go to HandleFailure with code 5.
 */
#include "model/PasswordVerifier.h"

#include "common/modErrorHandling.h"

#include <QByteArray>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <optional>

namespace modPassword {
namespace {

const QString kMarker = QStringLiteral("pbkdf2-sha256$");
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
// Bounds the count read from a verifier; the eight-digit limit in SplitFields alone would still
// allow 99999999.
constexpr qint64 kMaxIterationCount = 10000000;

// Zero means kIterationCount is used; only SetIterationCountForTests changes it.
qint32 gTestIterationCount = 0;

// The fields of a well-formed verifier, as views into it.
struct Fields {
    qint32 Count = 0;
    QStringView Salt; // hex
    QStringView Key;  // hex
};

struct Parsed {
    qint32 Count = 0;
    QByteArray Salt;
    QByteArray Key;
};

QString CryptoFailure() {
    char text[256] = {};
    // Takes the earliest error that OpenSSL queued for this thread, cut to fit the buffer.
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    return QStringLiteral("The cryptographic library failed: ") + QString::fromLatin1(text);
}

// Copies of a password are wiped once used, so that no later memory dump holds them.
void Cleanse(QByteArray& bytes) {
    OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
}
void Cleanse(QString& text) {
    OPENSSL_cleanse(text.data(), size_t(text.size()) * sizeof(QChar));
}

// Passwords match without regard to letter case: a to z become A to Z before hashing.
QByteArray PasswordBytes(const QString& sPassword) {
    QString upper = sPassword;
    // Only ASCII letters are raised, so "é" and "É" still give different bytes.
    for (QChar& c : upper)
        if (c >= 'a' && c <= 'z')
            c = QChar(c.unicode() - 'a' + 'A');
    QByteArray bytes = upper.toUtf8();
    // The upper-case copy is wiped here; the returned bytes are the caller's to wipe.
    Cleanse(upper);
    return bytes;
}

bool IsHexField(QStringView field, int iBytes) {
    if (field.size() != 2 * iBytes)
        return false;
    // Every character is looked at, without branches, so the compiler can take many at a time.
    char16_t hex = 1;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char16_t c = field[i].unicode();
        // A character passes when it is 0-9 or a-f in either case. The unsigned subtraction turns
        // each range test into one comparison: "G" | 0x20 is "g", and "g" - "a" = 6 fails. Any
        // failure clears hex for the rest of the loop.
        hex &= char16_t((char16_t(c - u'0') < 10) | (char16_t((c | 0x20) - u'a') < 6));
    }
    return hex != 0;
}

// Checked without copies: every account's verifier is checked when the accounts are read.
std::optional<Fields> SplitFields(const QString& sVerifier) {
    if (!IsNewForm(sVerifier))
        return std::nullopt;
    const QStringView rest = QStringView(sVerifier).sliced(kMarker.size());
    const qsizetype first = rest.indexOf('$');
    const qsizetype second = first < 0 ? -1 : rest.indexOf('$', first + 1);
    // Exactly two "$" must follow the marker, as in "600000$…$…". Fewer than two, or a third one,
    // rejects the value.
    if (second < 0 || rest.indexOf('$', second + 1) >= 0)
        return std::nullopt;
    const QStringView count = rest.first(first);
    // Eight digits at most, so toLongLong cannot overflow, and a sign or blank is rejected before
    // conversion.
    bool digitsOnly = !count.isEmpty() && count.size() <= 8;
    for (QChar c : count)
        digitsOnly = digitsOnly && c >= '0' && c <= '9';
    const qint64 iterations = digitsOnly ? count.toLongLong() : 0;
    const QStringView salt = rest.sliced(first + 1, second - first - 1);
    const QStringView key = rest.sliced(second + 1);
    // A count of 0, as from "0" or "00000000", fails here like any count above the bound.
    if (iterations < 1 || iterations > kMaxIterationCount || !IsHexField(salt, kSaltBytes) ||
        !IsHexField(key, kKeyBytes))
        return std::nullopt;
    // The views point into sVerifier and are valid only while it lives.
    return Fields{static_cast<qint32>(iterations), salt, key};
}

std::optional<Parsed> Parse(const QString& sVerifier) {
    const auto fields = SplitFields(sVerifier);
    if (!fields)
        return std::nullopt;
    // fromHex needs no error check here, because IsHexField has already allowed only hex digits of
    // the exact length.
    return Parsed{fields->Count, QByteArray::fromHex(fields->Salt.toLatin1()),
                  QByteArray::fromHex(fields->Key.toLatin1())};
}

// source names the caller in a failure report.
QByteArray DeriveKey(const QString& sPassword, const QByteArray& salt, qint32 lCount, const char* source) {
    QByteArray password = PasswordBytes(sPassword);
    QByteArray key(kKeyBytes, '\0');
    const int done =
        PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()),
                          lCount, EVP_sha256(), kKeyBytes, reinterpret_cast<unsigned char*>(key.data()));
    Cleanse(password);
    // PKCS5_PBKDF2_HMAC returns 1 on success and anything else on failure.
    if (done != 1)
        modErrorHandling::HandleFailure(5, QLatin1String(source), CryptoFailure());
    return key;
}

} // namespace

QString MakeVerifier(const QString& sPassword) {
    const char* source = "clsUser:SetPassword Method";
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        modErrorHandling::HandleFailure(5, QLatin1String(source), CryptoFailure());
    const qint32 count = gTestIterationCount > 0 ? gTestIterationCount : kIterationCount;
    const QByteArray key = DeriveKey(sPassword, salt, count, source);
    // With 16 salt bytes and 32 key bytes, the result is the marker, the count, "$", 32 hex
    // digits, "$" and 64 hex digits.
    return kMarker + QString::number(count) + '$' + QString::fromLatin1(salt.toHex()) + '$' +
           QString::fromLatin1(key.toHex());
}

bool IsNewForm(const QString& sVerifier) {
    return sVerifier.startsWith(kMarker);
}

bool IsMalformed(const QString& sVerifier) {
    return IsNewForm(sVerifier) && !SplitFields(sVerifier);
}

bool Matches(const QString& sVerifier, const QString& sPassword) {
    // A value without the marker is an old clear password. Both sides go through the same case
    // folding before the bytes are compared.
    if (!IsNewForm(sVerifier)) {
        QByteArray stored = PasswordBytes(sVerifier);
        QByteArray given = PasswordBytes(sPassword);
        const bool same = stored == given;
        Cleanse(stored);
        Cleanse(given);
        return same;
    }
    const auto parsed = Parse(sVerifier);
    // A malformed verifier never matches, whatever the password.
    if (!parsed)
        return false;
    QByteArray key = DeriveKey(sPassword, parsed->Salt, parsed->Count, "clsUser:CheckPassword Method");
    // Both buffers hold kKeyBytes bytes: the derived key by construction, and the parsed key
    // because IsHexField required 64 hex digits. CRYPTO_memcmp takes the same time wherever the
    // bytes differ.
    const bool same = CRYPTO_memcmp(key.constData(), parsed->Key.constData(), kKeyBytes) == 0;
    Cleanse(key);
    return same;
}

void SetIterationCountForTests(qint32 lCount) {
    // Affects later MakeVerifier calls only; Matches always uses each verifier's own stored count.
    gTestIterationCount = lCount;
}

} // namespace modPassword
