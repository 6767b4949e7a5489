#pragma once

#include <QString>
#include <memory>

// The application object: where the memo storage directory lives for the whole run.
class clsApp {
public:
    // The memo storage directory, an absolute path ending with "/".
    // The store keeps it, so that it builds its paths without reaching up here.
    QString MemoStorageDirectory() const;
    void SetMemoStorageDirectory(const QString& sDirectory);

    // Settles the memo storage directory from the command line, the settings or the user; false
    // when the user cancelled the choice. The settings learn it only from RememberMemoStorageDirectory.
    bool GetMemoStorageDirectory(const QString& sCommandLine);
    // True when the directory settled is the one the settings remembered, taken without asking.
    bool UsesRememberedDirectory() const { return mbUsesRememberedDirectory; }
    // Writes the memo storage directory to the settings, once the accounts have been read from it:
    // a directory the program cannot start from is never remembered.
    void RememberMemoStorageDirectory();
    // Asks the user for a directory; a choice also becomes the memo storage directory.
    QString GetDirectoryFromUser(const QString& sMessage, const QString& sDefaultDirectory);
    // The account the user chose or asked for; empty when cancelled.
    QString LetUserSelectUser();

    QString GetRegEntryForMemoStorageDir();
    void UpdateRegEntryForMemoStorageDir(const QString& sOldEntry, const QString& sNewEntry);
    // The operating system's logon name, or empty when it cannot serve as a user ID.
    QString GetSystemUserID();
    // The logon name as a user ID: trimmed; empty when too long, not a plain name, or not storable.
    static QString UserIDFromLogonName(const QString& sName);

private:
    QString msOldEntry;
    bool mbUsesRememberedDirectory = false;
};

extern std::unique_ptr<clsApp> gobjApp;
