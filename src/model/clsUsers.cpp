#include "model/clsUsers.h"

#include "common/TextRules.h"
#include "model/ModelGlobals.h"
#include "model/clsFolders.h"
#include "model/clsUser.h"
#include "startup/clsUserInterface.h"
#include "store/Clock.h"
#include "store/DateText.h"
#include "store/OrderedReads.h"
#include "store/StoreContext.h"
#include "store/clsData.h"

namespace {
const QString kAddSource = QStringLiteral("clsUsers:AddUserToCollection Method");
} // namespace

clsUsers::clsUsers() = default;
clsUsers::~clsUsers() = default;

void clsUsers::GetUsers() {
    ++mlRevision;
    // The listing stops at a directory that is not ours; the accounts listed before it are read
    // first, as reading them one after another in listing order would.
    clsData listing;
    std::vector<QString> userIDs;
    std::optional<modErrorHandling::clsCarriedStop> listingStop;
    try {
        const modErrorHandling::clsCarryStopsScope carry;
        for (QString userID = listing.GetFirstUserID(); !userID.isEmpty(); userID = listing.GetNextUserID())
            userIDs.push_back(std::move(userID));
    } catch (const modErrorHandling::clsCarriedStop& stop) {
        listingStop = stop;
    }
    if (userIDs.empty() && listingStop)
        listingStop->Raise();

    // The account files are read side by side on workers and taken here in listing order.
    std::vector<std::unique_ptr<clsData>> readers;
    const int workers = modOrderedReads::WorkerCount(modStoreContext::MemoStorageDirectory(), userIDs.size());
    for (int i = 0; i < workers; ++i) {
        readers.push_back(std::make_unique<clsData>());
        readers.back()->SetUpForWorker();
    }
    // This thread reads as one of them while it waits for an account.
    std::unique_ptr<clsData> readerHere = std::move(readers.back());
    readers.pop_back();
    struct Account {
        std::optional<clsUser::AccountRecord> Record;
        // An empty account file is removed, and reported, on this thread in its turn.
        bool NeedsCallingThread = false;
    };
    modOrderedReads::clsOrderedReads<Account, std::unique_ptr<clsData>> reads(
        userIDs.size(), std::move(readers),
        [&userIDs](std::unique_ptr<clsData>& reader, size_t lIndex, Account& account) {
            account.Record = clsUser::ReadAccount(*reader, userIDs[lIndex]);
            account.NeedsCallingThread = reader->NeedsCallingThread();
        },
        std::move(readerHere));
    // Into an empty collection the accounts go in as listed and are put in order once, which gives
    // the order that adding them one by one gives.
    const bool sortOnce = Count() == 0;
    for (size_t i = 0; i < userIDs.size(); ++i) {
        Account account = reads.Take(i);
        if (account.NeedsCallingThread) {
            clsData reader;
            account.Record = clsUser::ReadAccount(reader, userIDs[i]);
        }
        if (!account.Record)
            continue;
        auto user = std::make_unique<clsUser>();
        user->SetUserID(userIDs[i]);
        user->SetAccount(*account.Record);
        if (sortOnce)
            mUsers.Append(userIDs[i], std::move(user), kAddSource);
        else
            AddUserToCollection(std::move(user), userIDs[i]);
    }
    if (sortOnce)
        mUsers.SortLaterFirstAmongEquals(
            [](const clsUser& a, const clsUser& b) { return a.FullName() < b.FullName(); });
    if (listingStop) {
        reads.Finish();
        listingStop->Raise();
    }
    // Told once a run for each file: an account file that only its owner may remove.
    for (const QString& path : clsData::TakePassedOverAccountFiles())
        UserInterface().ShowInfoMessage(QStringLiteral("The account file ") + modText::ForTerminal(path) +
                                        QStringLiteral(" is empty, so that account is left out until its owner "
                                                       "starts Kelvanote, which removes the file"));
}

clsUser* clsUsers::Add(const QString& sUserID) {
    clsData reader;
    std::unique_ptr<clsUser> user = LoadUser(sUserID, reader);
    return user ? AddUserToCollection(std::move(user), sUserID) : nullptr;
}

std::unique_ptr<clsUser> clsUsers::LoadUser(const QString& sUserID, clsData& reader) {
    auto user = std::make_unique<clsUser>();
    user->SetUserID(sUserID);
    if (!user->LoadUserInfo(reader))
        return nullptr;
    return user;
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
    ++mlRevision;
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
    return mUsers.Insert(position, sKey, std::move(objUser), kAddSource);
}

QString clsUsers::ShownName(const clsUser& objUser) const {
    const quint64 namesRevision = clsUser::FullNamesRevision();
    if (mlLooksRevision != mlRevision || mlLooksNamesRevision != namesRevision) {
        QHash<QString, int> looks;
        mShown.clear();
        for (int i = 1; i <= mUsers.Count(); ++i) {
            const clsUser* user = mUsers.Item(i);
            const QString shown = modText::ShownName(user->FullName());
            ++looks[modText::NameLook(shown)];
            mShown.insert(user, shown);
        }
        // A forged or lookalike name must not pass for another account's: the user ID tells them apart.
        for (auto it = mShown.begin(); it != mShown.end(); ++it)
            if (looks.value(modText::NameLook(it.value())) > 1)
                it.value() += QStringLiteral(" (") + modText::ForTerminal(it.key()->UserID()) + ')';
        mlLooksRevision = mlRevision;
        mlLooksNamesRevision = namesRevision;
    }
    const auto it = mShown.constFind(&objUser);
    return it != mShown.constEnd() ? it.value() : modText::ShownName(objUser.FullName());
}

namespace modCommon {
QString ShownFullName(const clsUser& objUser) {
    return gobjUsers ? gobjUsers->ShownName(objUser) : modText::ShownName(objUser.FullName());
}
} // namespace modCommon
