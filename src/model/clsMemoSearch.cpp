#include "model/clsMemoSearch.h"

#include "model/MemoRecord.h"
#include "model/RecipientsList.h"
#include "model/clsFolders.h"
#include "model/clsUser.h"
#include "model/clsUsers.h"
#include "startup/StartupGlobals.h"
#include "store/DefaultFolders.h"
#include "store/OrderedReads.h"
#include "store/clsData.h"

clsMemoSearch::clsMemoSearch(const QString& sQuery, const QLocale& locale,
                             const std::vector<modSearchRules::SearchAccount>& accounts,
                             std::vector<SearchFolder> folders)
    : mMatcher(sQuery, locale, accounts), msUserID(gsUserID), mFolders(std::move(folders)) {
    if (mMatcher.IsEmpty())
        mlNextFolder = mFolders.size();
}

clsMemoSearch::~clsMemoSearch() = default;

bool clsMemoSearch::Done() const {
    return Listed() && mlNextFile >= mFiles.size();
}

bool clsMemoSearch::Step(std::chrono::nanoseconds budget, std::vector<SearchHit>& found) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + budget;
    // Every folder is listed first, so the count of files to read is known early for the progress.
    do {
        if (!Listed()) {
            ListNextFolder();
            continue;
        }
        if (Done())
            break;
        if (!mReads)
            StartReading();
        // The workers read on while the window takes keys; only what they have read is taken here.
        if (!mReads->WaitUntil(mlNextFile, end))
            break;
        std::optional<SearchHit> hit = mReads->Take(mlNextFile++);
        if (hit)
            found.push_back(std::move(*hit));
    } while (!Done() && Clock::now() < end);
    return !Done();
}

void clsMemoSearch::ListNextFolder() {
    const size_t folder = mlNextFolder++;
    clsData listing;
    // An own folder renamed or removed by another copy of the program meanwhile lists nothing.
    for (QString name = listing.GetFirstMemo(mFolders[folder].Name, mFolders[folder].OrderNo); !name.isEmpty();
         name = listing.GetNextMemo())
        mFiles.push_back({folder, std::move(name)});
}

void clsMemoSearch::StartReading() {
    std::vector<Worker> workers(size_t(modOrderedReads::WorkerCount(clsData::UserDirectory(msUserID))));
    for (Worker& worker : workers) {
        worker.Reader = std::make_unique<clsData>();
        worker.Reader->SetLeaveStoreUnchanged(true);
        worker.Reader->SetUpForWorker();
        worker.Matcher = mMatcher;
    }
    mReads = std::make_unique<modOrderedReads::clsOrderedReads<std::optional<SearchHit>, Worker>>(
        mFiles.size(), std::move(workers),
        [this](Worker& worker, size_t lIndex, std::optional<SearchHit>& hit) { hit = ReadFile(worker, lIndex); });
}

std::optional<SearchHit> clsMemoSearch::ReadFile(Worker& worker, size_t lIndex) {
    ListedFile& file = mFiles[lIndex];
    const SearchFolder& folder = mFolders[file.Folder];
    clsData& reader = *worker.Reader;
    bool decode = true;
    // First as opening the folder reads a memo whose content waits: damage before the content stops
    // the search there, as it stops the folder.
    qint32 contentWaits = 50;
    // A file moved away by another copy of the program, or still being written, is passed over.
    if (!reader.LoadDataFromFile(file.Name, msUserID, folder.Name, folder.OrderNo, decode, false, contentWaits))
        return std::nullopt;
    // Then whole, where it reads whole. Damage from the content on is met when the memo is opened, not
    // when its folder is: the memo is then found by the part before its content.
    const bool whole = reader.ParseWaitingContent();
    // The text is compared as the file holds it, without being decoded.
    const std::optional<MemoRecord> record = modMemoRecord::ReadMemoRecord(reader, msUserID, false);
    if (!record)
        return std::nullopt;
    const bool newMemo = folder.OrderNo == 0 && folder.Name == kNewMemosFolder;
    // The text of a memo not opened yet is not searched.
    QByteArrayView content;
    static constexpr std::array<QByteArrayView, 1> kContent{"Content"};
    if (whole && !newMemo)
        if (const QByteArrayView* value = reader.FindParameters(kContent)[0])
            content = *value;
    const QStringList recipients = modCommon::ParseUserString(record->ToUsers);
    const modSearchRules::SearchedMemo memo{record->Subject, content, record->From, &recipients};
    if (!worker.Matcher->Matches(memo, !newMemo))
        return std::nullopt;
    SearchHit hit;
    hit.FolderName = folder.Name;
    hit.OrderNo = folder.OrderNo;
    hit.FileName = std::move(file.Name);
    hit.MemoDate = reader.GetFileDate();
    hit.Subject = record->Subject;
    hit.From = record->From;
    hit.ToUsers = record->ToUsers;
    hit.Draft = record->Draft;
    hit.Critical = record->Critical;
    hit.NewMemo = newMemo;
    return hit;
}

std::vector<modSearchRules::SearchAccount> clsMemoSearch::Accounts(const clsUsers& users) {
    std::vector<modSearchRules::SearchAccount> accounts;
    for (int i = 1; i <= users.Count(); ++i)
        accounts.push_back({users.Item(i)->UserID(), users.Item(i)->FullName()});
    return accounts;
}

std::vector<SearchFolder> clsMemoSearch::Folders(const clsFolders& folders, const QString& sOnly) {
    std::vector<SearchFolder> list;
    for (int i = 1; i <= folders.Count(); ++i) {
        const clsFolder* folder = folders.Item(i);
        if (sOnly.isEmpty() || folder->Name() == sOnly)
            list.push_back({folder->Name(), folder->OrderNo()});
    }
    return list;
}
