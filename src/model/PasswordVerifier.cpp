#include "model/PasswordVerifier.h"

#include "common/modErrorHandling.h"

#include <QByteArray>
#include <QStringList>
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
constexpr qint64 kMaxIterationCount = 10000000;

qint32 gTestIterationCount = 0;

struct Parsed {
    qint32 Count = 0;
    QByteArray Salt;
    QByteArray Key;
};

QString CryptoFailure() {
    char text[256] = {};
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
    for (QChar& c : upper)
        if (c >= 'a' && c <= 'z')
            c = QChar(c.unicode() - 'a' + 'A');
    QByteArray bytes = upper.toUtf8();
    Cleanse(upper);
    return bytes;
}

std::optional<QByteArray> HexField(const QString& sField, int iBytes) {
    if (sField.size() != 2 * iBytes)
        return std::nullopt;
    for (QChar c : sField)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return std::nullopt;
    return QByteArray::fromHex(sField.toLatin1());
}

std::optional<Parsed> Parse(const QString& sVerifier) {
    if (!IsNewForm(sVerifier))
        return std::nullopt;
    const QStringList fields = sVerifier.mid(kMarker.size()).split('$');
    if (fields.size() != 3)
        return std::nullopt;
    const QString& count = fields[0];
    bool digitsOnly = !count.isEmpty() && count.size() <= 8;
    for (QChar c : count)
        digitsOnly = digitsOnly && c >= '0' && c <= '9';
    const qint64 iterations = digitsOnly ? count.toLongLong() : 0;
    const auto salt = HexField(fields[1], kSaltBytes);
    const auto key = HexField(fields[2], kKeyBytes);
    if (iterations < 1 || iterations > kMaxIterationCount || !salt || !key)
        return std::nullopt;
    return Parsed{static_cast<qint32>(iterations), *salt, *key};
}

QByteArray DeriveKey(const QString& sPassword, const QByteArray& salt, qint32 lCount, const char* source) {
    QByteArray password = PasswordBytes(sPassword);
    QByteArray key(kKeyBytes, '\0');
    const int done =
        PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()),
                          lCount, EVP_sha256(), kKeyBytes, reinterpret_cast<unsigned char*>(key.data()));
    Cleanse(password);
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
    return kMarker + QString::number(count) + '$' + QString::fromLatin1(salt.toHex()) + '$' +
           QString::fromLatin1(key.toHex());
}

bool IsNewForm(const QString& sVerifier) {
    return sVerifier.startsWith(kMarker);
}

bool IsMalformed(const QString& sVerifier) {
    return IsNewForm(sVerifier) && !Parse(sVerifier);
}

bool Matches(const QString& sVerifier, const QString& sPassword) {
    if (!IsNewForm(sVerifier)) {
        QByteArray stored = PasswordBytes(sVerifier);
        QByteArray given = PasswordBytes(sPassword);
        const bool same = stored == given;
        Cleanse(stored);
        Cleanse(given);
        return same;
    }
    const auto parsed = Parse(sVerifier);
    if (!parsed)
        return false;
    QByteArray key = DeriveKey(sPassword, parsed->Salt, parsed->Count, "clsUser:CheckPassword Method");
    const bool same = CRYPTO_memcmp(key.constData(), parsed->Key.constData(), kKeyBytes) == 0;
    Cleanse(key);
    return same;
}

void SetIterationCountForTests(qint32 lCount) {
    gTestIterationCount = lCount;
}

} // namespace modPassword
