#include "startup/clsApp.h"

#include "startup/Settings.h"
#include "store/Codepage.h"
#include "store/StoreChecks.h"

#include <pwd.h>
#include <unistd.h>
#include <vector>

std::unique_ptr<clsApp> gobjApp;

namespace {
const QString kMemoStorageDirectoryKey = QStringLiteral("Memo Storage Directory");

QString LogonName() {
    std::vector<char> buffer(16384);
    passwd pwd{};
    passwd* result = nullptr;
    if (::getpwuid_r(::geteuid(), &pwd, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_name)
        return QString::fromLocal8Bit(result->pw_name);
    for (const char* variable : {"USER", "LOGNAME"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return QString();
}
} // namespace

QString clsApp::GetRegEntryForMemoStorageDir() {
    return modCommon::GetRegistryEntry(kMemoStorageDirectoryKey);
}

void clsApp::UpdateRegEntryForMemoStorageDir(const QString& sOldEntry, const QString& sNewEntry) {
    if (sNewEntry != sOldEntry)
        modCommon::SetRegistryEntry(kMemoStorageDirectoryKey, sNewEntry);
}

QString clsApp::GetSystemUserID() {
    return UserIDFromLogonName(LogonName());
}

QString clsApp::UserIDFromLogonName(const QString& sName) {
    const QString name = sName.trimmed();
    if (name.size() > 50 || !modCommon::IsPlainName(name) || !modCodepage::CanEncode(name))
        return QString();
    return name;
}
