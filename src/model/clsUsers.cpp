#include "model/clsUsers.h"

#include "model/clsFolders.h"
#include "model/clsUser.h"
#include "store/Clock.h"
#include "store/DateText.h"
#include "store/clsData.h"

clsUsers::clsUsers() = default;
clsUsers::~clsUsers() = default;

void clsUsers::GetUsers() {
    clsData listing;
    // One reader for every account file: one buffer for them all.
    clsData reader;
    for (QString userID = listing.GetFirstUserID(); !userID.isEmpty(); userID = listing.GetNextUserID())
        Add(userID, reader);
}

clsUser* clsUsers::Add(const QString& sUserID) {
    clsData reader;
    return Add(sUserID, reader);
}

clsUser* clsUsers::Add(const QString& sUserID, clsData& reader) {
    auto user = std::make_unique<clsUser>();
    user->SetUserID(sUserID);
    if (!user->LoadUserInfo(reader))
        return nullptr;
    return AddUserToCollection(std::move(user), sUserID);
}

clsUser* clsUsers::CreateNewUser(const QString& sUserID) {
    auto user = std::make_unique<clsUser>();
    user->SetUserID(sUserID);
    user->SetDateCreated(modDateText::FormatDateText(modClock::Now()));
    // Saving the details writes the account file, which makes the user directory for the folders.
    if (!user->AllowUserToEnterInfo(true))
        return nullptr;
    auto folders = std::make_unique<clsFolders>();
    folders->SetUpDefaultFolders(sUserID);
    user->SetUsersFolders(std::move(folders));
    return AddUserToCollection(std::move(user), sUserID);
}

clsUser* clsUsers::AddUserToCollection(std::unique_ptr<clsUser> objUser, const QString& sKey) {
    // The first position whose full name is not below the new one, found by halving: the
    // collection is kept in that order.
    int position = 1;
    int end = mUsers.Count() + 1;
    while (position < end) {
        const int middle = (position + end) / 2;
        if (mUsers.Item(middle)->FullName() < objUser->FullName())
            position = middle + 1;
        else
            end = middle;
    }
    return mUsers.Insert(position, sKey, std::move(objUser), QStringLiteral("clsUsers:AddUserToCollection Method"));
}
