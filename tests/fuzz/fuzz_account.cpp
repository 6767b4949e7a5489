// The account record with its password verifier on arbitrary bytes: it is read, or refused as
// damaged (1010) or empty (1035). A record that was read checks passwords without failing, and
// written back it reads back the same, an old-form password upgraded and still matching.
#include "FuzzSupport.h"

#include "model/PasswordVerifier.h"
#include "model/clsUser.h"

namespace {

// Verifiers may ask for up to ten million iterations; the fuzzer checks the cheap ones only.
bool CheapToCheck(const QString& sVerifier) {
    return !modPassword::IsNewForm(sVerifier) || sVerifier.section('$', 1, 1).toLongLong() <= 2000;
}

// Letter case is ignored for the letters a to z.
QString AsciiLower(QString sText) {
    for (QChar& c : sText)
        if (c >= 'A' && c <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return sText;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpFuzzStore(QStringLiteral("fuzz"));
    modPassword::SetIterationCountForTests(10);
    WriteUserFile(QStringLiteral("UserInfo.KVN"), data, size);
    clsUser account;
    account.SetUserID(QStringLiteral("fuzz"));
    try {
        if (!account.LoadUserInfo())
            Finding("an account file left for later although the clock says it is old");
    } catch (const FuzzFatal& e) {
        if (e.Number != 1010 && e.Number != 1035)
            Finding("the account reader refused a file with an unexpected error");
        return 0;
    }
    const QString verifier = account.Password();
    const bool oldForm = !modPassword::IsNewForm(verifier);
    if (CheapToCheck(verifier)) {
        account.CheckPassword(QStringLiteral("secret"));
        if (oldForm && !account.CheckPassword(AsciiLower(verifier)))
            Finding("an old-form password does not match itself in other letter case");
    }
    try {
        account.SaveUserInfo();
        clsUser again;
        again.SetUserID(QStringLiteral("fuzz"));
        if (!again.LoadUserInfo() || again.FullName() != account.FullName() ||
            again.TelephoneNumber() != account.TelephoneNumber() || again.DateCreated() != account.DateCreated())
            Finding("an account written back does not read back the same");
        if (oldForm && (!modPassword::IsNewForm(again.Password()) || !again.CheckPassword(verifier)))
            Finding("an old-form password was not upgraded, or no longer matches");
        if (!oldForm && again.Password() != verifier)
            Finding("a verifier changed when the account was written back");
    } catch (const FuzzFatal&) {
        Finding("an account that was read could not be written back and read");
    }
    return 0;
}
