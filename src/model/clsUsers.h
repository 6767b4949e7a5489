#pragma once

#include "model/KeyedCollection.h"
#include "model/clsUser.h"

#include <QHash>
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
    std::unique_ptr<clsUser> Remove(const QString& sUserID) {
        ++mlRevision;
        return mUsers.Remove(sUserID);
    }
    std::unique_ptr<clsUser> Remove(int lIndex) {
        ++mlRevision;
        return mUsers.Remove(lIndex);
    }

    // The full name of an account as every list shows it (modText::ShownName), followed by its user ID
    // where another account of the collection shows a name that looks the same.
    QString ShownName(const clsUser& objUser) const;

private:
    // Nothing when the account file is still being written by its owner.
    static std::unique_ptr<clsUser> LoadUser(const QString& sUserID, clsData& reader);

    KeyedCollection<clsUser> mUsers;
    quint64 mlRevision = 0;
    // What each account of the collection shows, as of the two revisions beside it: a memo list asks
    // once for every memo.
    mutable QHash<const clsUser*, QString> mShown;
    mutable quint64 mlLooksRevision = ~quint64(0);
    mutable quint64 mlLooksNamesRevision = 0;
};

namespace modCommon {
// The account's shown name among the accounts of gobjUsers, or on its own where there are none.
QString ShownFullName(const clsUser& objUser);
} // namespace modCommon
