#pragma once

#include <QString>
#include <memory>
#include <optional>

class clsData;
class clsFolders;

// One account, stored as the parameter file "UserInfo" in its user directory.
class clsUser {
public:
    clsUser();
    ~clsUser();

    const QString& UserID() const { return msUserID; }
    void SetUserID(const QString& sUserID) { msUserID = sUserID; }
    const QString& FullName() const { return msFullName; }
    void SetFullName(const QString& sFullName);
    // Counts every change of any account's full name, so that what lists show can be kept until then.
    static quint64 FullNamesRevision();
    const QString& TelephoneNumber() const { return msTelephoneNumber; }
    void SetTelephoneNumber(const QString& sTelephoneNumber) { msTelephoneNumber = sTelephoneNumber; }
    // The password verifier.
    const QString& Password() const { return msPassword; }
    void SetPasswordVerifier(const QString& sPassword) { msPassword = sPassword; }
    const QString& DateCreated() const { return msDateCreated; }
    void SetDateCreated(const QString& sDateCreated) { msDateCreated = sDateCreated; }

    // Created empty when first read without one set.
    clsFolders& UsersFolders();
    void SetUsersFolders(std::unique_ptr<clsFolders> objFolders);
    // Hands the folders over, e.g. to the same user's account in a reloaded collection.
    std::unique_ptr<clsFolders> TakeUsersFolders();

    // Makes a new verifier of sPassword with a fresh salt.
    void SetPassword(const QString& sPassword);
    bool CheckPassword(const QString& sPassword) const;

    bool AllowUserToEnterInfo(bool bFirstTime);
    void SaveUserInfo();
    // False while the account file is still being written by its owner: try again later.
    bool LoadUserInfo();
    // The same through a reader that serves many account files with one buffer.
    bool LoadUserInfo(clsData& reader);

    // An account file's details, read without making a user (a reader on a worker).
    struct AccountRecord {
        QString FullName;
        QString TelephoneNumber;
        QString Password;
        QString DateCreated;
    };
    // Nothing while the account file is still being written; every fault of the file ends the program.
    static std::optional<AccountRecord> ReadAccount(clsData& reader, const QString& sUserID);
    void SetAccount(const AccountRecord& account);

private:
    QString msUserID;
    QString msFullName;
    QString msTelephoneNumber;
    QString msPassword;
    QString msDateCreated;
    std::unique_ptr<clsFolders> mobjUsersFolders;
};
