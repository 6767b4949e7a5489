#pragma once

#include "model/KeyedCollection.h"
#include "model/clsUser.h"

#include <QString>
#include <memory>

// All accounts of the store, keyed by user ID, ordered by full name (ordinal, so "Bob" comes before
// "alice"); of two equal full names the one added later comes first. The memo windows list the full
// names in this order and take row i for position i + 1.
class clsUsers {
public:
    clsUsers();
    ~clsUsers();

    void GetUsers();
    // Nothing when the account file is still being written by its owner.
    clsUser* Add(const QString& sUserID);
    // Nothing when the user cancelled the details dialog.
    clsUser* CreateNewUser(const QString& sUserID);
    clsUser* AddUserToCollection(std::unique_ptr<clsUser> objUser, const QString& sKey);

    clsUser* Item(const QString& sUserID) const { return mUsers.Item(sUserID); }
    clsUser* Item(int lIndex) const { return mUsers.Item(lIndex); }
    int Count() const { return mUsers.Count(); }
    std::unique_ptr<clsUser> Remove(const QString& sUserID) { return mUsers.Remove(sUserID); }
    std::unique_ptr<clsUser> Remove(int lIndex) { return mUsers.Remove(lIndex); }

private:
    // Nothing when the account file is still being written by its owner.
    static std::unique_ptr<clsUser> LoadUser(const QString& sUserID, clsData& reader);

    KeyedCollection<clsUser> mUsers;
};
