#include "model/clsMemos.h"

#include "model/MemoRecord.h"
#include "model/clsMemo.h"
#include "startup/StartupGlobals.h"
#include "store/OrderedReads.h"
#include "store/clsData.h"

clsMemos::clsMemos(clsFolder* objFolder) : mobjFolder(objFolder) {}
clsMemos::~clsMemos() = default;

void clsMemos::SetFolder(clsFolder* objFolder) {
    mobjFolder = objFolder;
    for (int i = 1; i <= mMemos.Count(); ++i)
        mMemos.Item(i)->SetFolder(objFolder);
}

clsMemo* clsMemos::Add(const QString& sContent, const QString& sSubject, const QString& sFileName, const QString& sFrom,
                       const QString& sToUsers, const QString& sMemoDate, bool bReadReceipt, bool bCritical,
                       bool bDraft) {
    MemoRecord record{sContent, sSubject, sFrom, sToUsers, bReadReceipt, bCritical, bDraft};
    return Add(std::move(record), sFileName, sMemoDate);
}

clsMemo* clsMemos::Add(MemoRecord record, QString sFileName, QString sMemoDate) {
    auto memo = std::make_unique<clsMemo>();
    memo->SetContent(std::move(record.Content));
    memo->SetSubject(std::move(record.Subject));
    memo->SetFileName(sFileName);
    memo->SetFrom(std::move(record.From));
    memo->SetToUsers(std::move(record.ToUsers));
    memo->SetMemoDate(std::move(sMemoDate));
    memo->SetReadReceipt(record.ReadReceipt);
    memo->SetCritical(record.Critical);
    memo->SetDraft(record.Draft);
    memo->SetFolder(mobjFolder);
    return mMemos.Append(sFileName, std::move(memo), QStringLiteral("clsMemos:Add Method"));
}

namespace {

// A memo file read on a worker, waiting for its turn.
struct AheadFile {
    std::optional<MemoRecord> Record;
    QString MemoDate;
    bool ContentWaits = false;
    clsData::AheadRead Ahead;
    bool NeedsCallingThread = false;
};

} // namespace

bool clsMemos::RetrieveMemos(const QString& sFolderName, qint32 lOrderNo, bool bCheckingForNewMemos,
                             qint32& lNoNewMemos) {
    const clsBusyScope busy;
    clsData listing;
    std::vector<QString> names = listing.ListMemos(sFolderName, lOrderNo);
    if (bCheckingForNewMemos)
        std::erase_if(names, [&](const QString& sName) { return mMemos.Item(sName) != nullptr; });

    // A folder opened is filled at once; the new-memo check adds a few to what is there.
    if (mMemos.Count() == 0)
        mMemos.Reserve(names.size());
    // From the 50th memo that passes the date test on, contents wait until the memo is opened.
    qint32 noMemosPassedDateTest = 0;
    const QString userID = gsUserID;
    auto add = [&](MemoRecord&& record, QString&& sFileName, QString&& sMemoDate, bool bDecoded) {
        clsMemo* memo = Add(std::move(record), std::move(sFileName), std::move(sMemoDate));
        memo->SetNeedDecode(!bDecoded);
        if (bCheckingForNewMemos)
            ++lNoNewMemos;
    };
    // One reader for every file read here: one buffer, and the folder opened once.
    clsData file;
    auto readHere = [&](QString&& sFileName) {
        bool decode = true;
        const qint32 passedBefore = noMemosPassedDateTest;
        // A file still being written is left for the next look, and does not count; one moved away
        // by another copy of the program is passed over.
        std::optional<MemoRecord> record;
        if (file.LoadDataFromFile(sFileName, userID, sFolderName, lOrderNo, decode, false, noMemosPassedDateTest))
            record = modMemoRecord::ReadMemoRecord(file, userID);
        if (!record) {
            noMemosPassedDateTest = passedBefore;
            return;
        }
        add(std::move(*record), std::move(sFileName), file.GetFileDate(), decode);
    };
    const QString directory = clsData::FolderDirectory(userID, sFolderName, lOrderNo);
    const int workers = modOrderedReads::WorkerCount(directory, names.size());
    if (workers < 2) {
        for (QString& name : names)
            readHere(std::move(name));
        return !listing.Vanished();
    }

    // The files are read side by side on workers, each with a reader of its own, and taken here in
    // listing order: the same memos, in the same order, and the same stop at the first bad file.
    std::vector<std::unique_ptr<clsData>> readers;
    for (int i = 0; i < workers; ++i) {
        readers.push_back(std::make_unique<clsData>());
        readers.back()->SetUpForWorker();
    }
    // This thread reads as one of them while it waits for a record.
    std::unique_ptr<clsData> readerHere = std::move(readers.back());
    readers.pop_back();
    using Reads = modOrderedReads::clsOrderedReads<AheadFile, std::unique_ptr<clsData>>;
    // On a local disk a run of files is read with one call to the kernel for all their reads.
    Reads::ReadRun readRun;
    if (modOrderedReads::ReadInRuns(directory))
        readRun = [&names, &userID, &sFolderName, lOrderNo](std::unique_ptr<clsData>& reader, size_t lFirst,
                                                            size_t lCount) {
            reader->ReadMemoFilesAhead(names, lFirst, lCount, userID, sFolderName, lOrderNo);
        };
    Reads reads(
        names.size(), std::move(readers),
        [&names, &userID, &sFolderName, lOrderNo](std::unique_ptr<clsData>& reader, size_t lIndex, AheadFile& ahead) {
            bool decode = true;
            const bool read =
                reader->LoadMemoFileAhead(names[lIndex], userID, sFolderName, lOrderNo, decode, ahead.Ahead);
            ahead.NeedsCallingThread = reader->NeedsCallingThread();
            if (!read)
                return;
            ahead.Record = modMemoRecord::ReadMemoRecord(*reader, userID);
            ahead.MemoDate = reader->GetFileDate();
            ahead.ContentWaits = !decode;
        },
        std::move(readerHere), std::move(readRun));
    for (size_t i = 0; i < names.size(); ++i) {
        std::exception_ptr stop;
        AheadFile ahead = reads.Take(i, &stop);
        // Read here instead: an empty file, which goes, and a file whose outcome depends on the
        // count, where the count has reached the point at which its content waits and reading it
        // whole may not give that.
        const bool countReached = ahead.Ahead.ContentCounted && noMemosPassedDateTest >= 50;
        if (ahead.NeedsCallingThread || (countReached && (stop || !ahead.Ahead.ContentLast))) {
            readHere(std::move(names[i]));
            continue;
        }
        if (stop)
            reads.RaiseStop(stop);
        if (!ahead.Record)
            continue;
        if (countReached) {
            ahead.Record->Content.clear();
            ahead.ContentWaits = true;
        }
        if (ahead.Ahead.PassedDateTest && noMemosPassedDateTest < 50)
            ++noMemosPassedDateTest;
        // The worker is done with the name: it goes to the memo.
        add(std::move(*ahead.Record), std::move(names[i]), std::move(ahead.MemoDate), !ahead.ContentWaits);
    }
    return !listing.Vanished();
}
