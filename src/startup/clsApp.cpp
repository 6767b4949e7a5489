/*
 * Settles where memos are stored and who the user is at start-up. GetMemoStorageDirectory picks a
 * directory from the command line, else from the remembered setting, else from the user, and asks
 * the user whenever the chosen one cannot be reached. The directory itself lives in
 * modStoreContext; clsApp only forwards to it and remembers the setting it read. Later,
 * RememberMemoStorageDirectory writes the directory back, but only when it differs from the value
 * read. The user ID comes from the user database entry for the effective user ID and must pass
 * UserIDFromLogonName.
 */
#include "startup/clsApp.h"

#include "startup/Settings.h"
#include "startup/clsUserInterface.h"
#include "common/Codepage.h"
#include "store/StoreChecks.h"
#include "store/StoreContext.h"

#include <QFileInfo>
#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

// Cleared again by modStartUp::ResetState.
std::unique_ptr<clsApp> gobjApp;

QString clsApp::MemoStorageDirectory() const {
    return modStoreContext::MemoStorageDirectory();
}

void clsApp::SetMemoStorageDirectory(const QString& sDirectory) {
    modStoreContext::SetMemoStorageDirectory(sDirectory);
}

namespace {
const QString kMemoStorageDirectoryKey = QStringLiteral("Memo Storage Directory");

// From the system's user database alone: the environment is the caller's to set, so a name taken
// from it would let anyone start as any account. Without an entry the account chooser is shown.
QString LogonName() {
    // Tries buffers of 16 KiB, 64 KiB, 256 KiB and 1 MiB, moving to a larger one only when
    // getpwuid_r reports ERANGE. If even 1 MiB is too small, the name is empty.
    for (size_t size = 16384; size <= 1024 * 1024; size *= 4) {
        std::vector<char> buffer(size);
        passwd pwd{};
        passwd* result = nullptr;
        const int err = ::getpwuid_r(::geteuid(), &pwd, buffer.data(), buffer.size(), &result);
        if (err == ERANGE)
            continue;
        // Any other error, or a user ID with no entry, gives an empty name.
        return err == 0 && result && result->pw_name ? QString::fromLocal8Bit(result->pw_name) : QString();
    }
    return QString();
}
} // namespace

bool clsApp::GetMemoStorageDirectory(const QString& sCommandLine) {
    QString oldEntry;
    QString candidate;
    QString message;
    if (!sCommandLine.isEmpty()) {
        // The settings keep the directory for later starts, from wherever they are made.
        candidate = QFileInfo(sCommandLine).isRelative() ? QFileInfo(sCommandLine).absoluteFilePath() : sCommandLine;
        modCommon::CheckDirectory(candidate);
        if (!modCommon::DoesDirectoryExist(candidate))
            message = QStringLiteral(
                "The directory/folder specified in the command line cannot be accessed currently and so will not be "
                "used - Please enter the common directory/folder where all users are to store their memos - This "
                "directory/folder needs to be accessible to all users of your group:");
    } else {
        // oldEntry is read only on this branch. After a command-line start, msOldEntry is empty,
        // so the later RememberMemoStorageDirectory writes whatever directory is in use.
        oldEntry = GetRegEntryForMemoStorageDir();
        if (!oldEntry.isEmpty()) {
            candidate = oldEntry;
            modCommon::CheckDirectory(candidate);
            if (!modCommon::DoesDirectoryExist(candidate))
                message = QStringLiteral(
                    "The directory/folder for storing all users' memos cannot be accessed currently - Either the "
                    "computer with this directory/folder is down, the file path to the directory/folder has been "
                    "changed, or the directory/folder has been moved to another location - If the computer is down, "
                    "press CANCEL and wait until the computer is back up - Otherwise, enter the new directory/folder "
                    "location:");
        } else {
            message = QStringLiteral("Please enter the common directory/folder where all users are to store their "
                                     "memos - This directory/folder needs to be accessible to all users of your "
                                     "group:");
        }
    }
    // The user is asked only when a message was set, with the current candidate as the default.
    // Cancelling returns false before msOldEntry and the flag are touched.
    if (!message.isEmpty()) {
        candidate = GetDirectoryFromUser(message, candidate);
        if (candidate.isEmpty())
            return false;
    }
    msOldEntry = oldEntry;
    // True only when the remembered entry existed and was reachable without asking.
    mbUsesRememberedDirectory = !oldEntry.isEmpty() && message.isEmpty();
    SetMemoStorageDirectory(candidate);
    return true;
}

void clsApp::RememberMemoStorageDirectory() {
    UpdateRegEntryForMemoStorageDir(msOldEntry, MemoStorageDirectory());
}

// A non-empty choice becomes the store's directory at once, before the caller sees it.
QString clsApp::GetDirectoryFromUser(const QString& sMessage, const QString& sDefaultDirectory) {
    const QString directory = UserInterface().GetDirectoryFromUser(sMessage, sDefaultDirectory);
    if (!directory.isEmpty())
        SetMemoStorageDirectory(directory);
    return directory;
}

QString clsApp::LetUserSelectUser() {
    return UserInterface().LetUserSelectUser();
}

QString clsApp::GetRegEntryForMemoStorageDir() {
    return modCommon::GetRegistryEntry(kMemoStorageDirectoryKey);
}

// An unchanged directory is not written, so an ordinary start leaves the settings file untouched.
void clsApp::UpdateRegEntryForMemoStorageDir(const QString& sOldEntry, const QString& sNewEntry) {
    if (sNewEntry != sOldEntry)
        modCommon::SetRegistryEntry(kMemoStorageDirectoryKey, sNewEntry);
}

QString clsApp::GetSystemUserID() {
    return UserIDFromLogonName(LogonName());
}

QString clsApp::UserIDFromLogonName(const QString& sName) {
    const QString name = sName.trimmed();
    // A user ID beginning with "." would make every memo of the user a hidden file, which no reader lists.
    if (name.size() > 50 || !modCommon::IsPlainName(name) || name.startsWith('.') || !modCodepage::CanEncode(name))
        return QString();
    return name;
}
