#pragma once

#include "model/SearchRules.h"

#include <QLocale>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class clsData;
namespace modOrderedReads {
template <class Record, class State> class clsOrderedReads;
}
class clsFolders;
class clsUsers;

// One of the current user's folders to look through.
struct SearchFolder {
    QString Name;
    qint32 OrderNo = 0;
};

// A memo that matched: where it lies and what a list of results shows of it.
struct SearchHit {
    QString FolderName;
    qint32 OrderNo = 0;
    QString FileName;
    QString MemoDate; // date text
    QString Subject;
    QString From;
    QString ToUsers;
    bool Draft = false;
    bool Critical = false;
    // It lies in "[New Memos]": not opened yet.
    bool NewMemo = false;
};

// Looks through the current user's folders for the memos that match a query. Every folder is listed
// and every memo file read by the store's own reader, with the checks and stops of opening that
// folder; a memo moved away meanwhile is passed over, and nothing in the store is changed. The work
// is done a slice at a time, so that a window can go on taking keys between slices.
class clsMemoSearch {
public:
    clsMemoSearch(const QString& sQuery, const QLocale& locale,
                  const std::vector<modSearchRules::SearchAccount>& accounts, std::vector<SearchFolder> folders);
    ~clsMemoSearch();
    clsMemoSearch(const clsMemoSearch&) = delete;
    clsMemoSearch& operator=(const clsMemoSearch&) = delete;

    // True when the query holds no word: nothing is looked for.
    bool IsEmpty() const { return mMatcher.IsEmpty(); }
    // Lists (one folder at the least) and takes what the workers have read until budget has passed or
    // all is done, appending the memos that match to found. False once everything has been read.
    bool Step(std::chrono::nanoseconds budget, std::vector<SearchHit>& found);
    bool Done() const;
    // Memo files listed and read so far; the listed count is final once Listed() is true.
    qsizetype FilesListed() const { return static_cast<qsizetype>(mFiles.size()); }
    qsizetype FilesRead() const { return static_cast<qsizetype>(mlNextFile); }
    bool Listed() const { return mlNextFolder >= mFolders.size(); }

    // Every account of the collection, for matching names.
    static std::vector<modSearchRules::SearchAccount> Accounts(const clsUsers& users);
    // The folders of the collection in its order; all of them, or only the one called sOnly.
    static std::vector<SearchFolder> Folders(const clsFolders& folders, const QString& sOnly = QString());

private:
    struct ListedFile {
        size_t Folder;
        QString Name;
    };
    // What a worker reads with: a reader (one buffer, each folder opened once) and a matcher of its
    // own, which keeps scratch buffers.
    struct Worker {
        std::unique_ptr<clsData> Reader;
        std::optional<modSearchRules::clsMemoMatcher> Matcher;
    };
    void ListNextFolder();
    void StartReading();
    std::optional<SearchHit> ReadFile(Worker& worker, size_t lIndex);

    modSearchRules::clsMemoMatcher mMatcher;
    QString msUserID;
    std::vector<SearchFolder> mFolders;
    size_t mlNextFolder = 0;
    std::vector<ListedFile> mFiles;
    size_t mlNextFile = 0;
    // The files are read and matched side by side on workers, once every folder is listed, and the
    // matches taken here in listing order.
    std::unique_ptr<modOrderedReads::clsOrderedReads<std::optional<SearchHit>, Worker>> mReads;
};
