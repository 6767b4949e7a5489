// The benchmark driver. bench/run calls it three times on one scratch directory:
//   kvbench generate DIR            builds the stores (DIR absolute, ending with "/")
//   kvbench measure DIR [--quick] [--only open|check|accounts|password|search]
//                                   times our work against the floor, alternating on the same files
//   --share (with generate and measure): DIR is on a network share; only the folders of 1,000 and
//                                   5,000 memos, the new-memo check and the accounts, warm, where each
//                                   round trip to the server counts
//   kvbench memory DIR              a fresh process, so its peak RSS is the folder's alone
//   kvbench profile DIR FIGURE N    only our work, N times, warm, for perf or callgrind; FIGURE is
//                                   open1000, open5000, open20000, check, search or accounts
#include "BenchTools.h"
#include "Floor.h"
#include "StoreGenerator.h"

#include "model/clsFolder.h"
#include "model/clsFolders.h"
#include "model/clsMemoSearch.h"
#include "model/clsMemos.h"
#include "model/clsUser.h"
#include "model/clsUsers.h"
#include "startup/Memory.h"
#include "startup/StartupGlobals.h"
#include "startup/clsApp.h"
#include "store/clsData.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <memory>

using namespace modBench;
using modStoreGenerator::AccountStore;
using modStoreGenerator::MemoStore;
using modStoreGenerator::ProgramStore;
using modStoreGenerator::ReaderID;
using modStoreGenerator::UseStore;

namespace {

// The largest size, back() (20000), is also used by search, memory and profile, even when
// gFolderSizes holds the share list.
const std::vector<int> kFolderSizes{1000, 5000, 20000};
const std::vector<int> kShareFolderSizes{1000, 5000};
// The folders generated and opened: fewer on a share, where writing 20,000 files takes minutes.
std::vector<int> gFolderSizes = kFolderSizes;
// This is the number of memos already in kNewMemosUser's "[New Memos]" before any delivery.
constexpr int kNewMemosKnown = 5000;
// This many memos are delivered once, and every check round must find exactly this many.
constexpr int kNewMemos = 10;
// This many accounts are generated, and loading them must count exactly this many.
constexpr int kAccounts = 1000;

// The native separators are converted to a UTF-8 std::string for the floor functions.
std::string Native(const QString& s) {
    return QDir::toNativeSeparators(s).toStdString();
}

// Prints the message and exits with status 2, which is what every sanity check below ends with.
void Fail(const char* what) {
    std::fprintf(stderr, "kvbench: %s\n", what);
    std::exit(2);
}

// gsUserID is set before FolderDirectory and RetrieveMemos, because both are passed or read with
// that user. Our side builds a fresh clsMemos each round. The floor reads every file in the
// folder. The third callback checks the count and frees the collection, so no round starts with
// memos already held.
Medians OpenFolder(const QString& sDir, int iMemos, int iRuns, bool bCold) {
    UseStore(MemoStore(sDir));
    gsUserID = ReaderID(iMemos);
    const std::string folderDir = Native(clsData::FolderDirectory(gsUserID, kReadMemosFolder, 0));
    std::unique_ptr<clsMemos> memos;
    long long bytes = 0;
    const Medians m = Compare(
        iRuns, bCold,
        [&] {
            // The count of new memos that the call writes back is not used.
            qint32 noNewMemos = 0;
            memos = std::make_unique<clsMemos>();
            memos->RetrieveMemos(kReadMemosFolder, 0, false, noNewMemos);
        },
        [&] { bytes = modFloor::ReadEveryFile(folderDir); },
        [&] {
            if (memos->Count() != iMemos)
                Fail("the folder did not give all its memos");
            memos.reset();
        });
    // Only the last floor round's byte count is checked. Zero means the folder directory was empty
    // or unreadable.
    if (bytes <= 0)
        Fail("the floor read nothing");
    return m;
}

void MeasureOpenFolders(const QString& sDir, int iRuns, int iColdRuns, bool bQuick) {
    std::vector<Medians> warm;
    for (int memos : gFolderSizes) {
        warm.push_back(OpenFolder(sDir, memos, iRuns, false));
        PrintRow("open folder " + std::to_string(memos), FormatMs(warm.back().Ours), FormatMs(warm.back().Floor),
                 warm.back().Ours / warm.back().Floor);
    }
    for (size_t i = 0; i < gFolderSizes.size(); ++i) {
        const double n = gFolderSizes[i];
        // The figures are per memo, in microseconds. For example, 500 ms over 5000 memos gives 500
        // × 1000 / 5000 = 100 µs.
        PrintRow("open folder per memo " + std::to_string(gFolderSizes[i]), FormatUs(warm[i].Ours * 1000 / n),
                 FormatUs(warm[i].Floor * 1000 / n), warm[i].Ours / warm[i].Floor);
    }
    // A quick run keeps within its minutes: the largest folder's cold rounds only when a warm one is quick.
    const double largestMs = warm.back().Ours;
    // Cold rows use these two sizes, not gFolderSizes. On a share iColdRuns is 0, so the loop
    // stops before it asks for the 20000 folder, which is not written there.
    for (int memos : {5000, 20000}) {
        if (iColdRuns <= 0)
            break;
        // largestMs is the warm time of the last entry in gFolderSizes. A quick run skips the
        // 20000 cold row only when that warm round took more than two seconds.
        if (memos == 20000 && bQuick && largestMs > 2000) {
            std::printf("# open folder 20000 cold: left to the full run, a warm round takes %s\n",
                        FormatMs(largestMs).c_str());
            break;
        }
        const Medians cold = OpenFolder(sDir, memos, iColdRuns, true);
        PrintRow("open folder " + std::to_string(memos) + " cold", FormatMs(cold.Ours), FormatMs(cold.Floor),
                 cold.Ours / cold.Floor);
    }
}

// The folder is loaded and its file names are recorded as the floor's baseline. Ten memos are then
// delivered once. In each round our check and the floor both look for files beyond the baseline.
// The forget callback then trims the collection back to the known count, so the next round finds
// the same files again.
void MeasureNewMemoCheck(const QString& sDir, int iRuns, int iColdRuns) {
    UseStore(MemoStore(sDir));
    gsUserID = modStoreGenerator::kNewMemosUser;
    clsFolder folder;
    folder.SetName(kNewMemosFolder);
    folder.RefreshMemos();
    const int known = folder.FoldersMemos().Count();
    std::unordered_set<std::string> knownNames;
    // Items are indexed from 1 to Count().
    for (int i = 1; i <= known; ++i)
        knownNames.insert(folder.FoldersMemos().Item(i)->FileName().toStdString());
    std::mt19937 rng(7);
    // Delivery happens after the baseline is taken and only once, so the new files stay on disk
    // for every warm and cold round.
    modStoreGenerator::DeliverNewMemos(kNewMemos, rng);

    const std::string folderDir = Native(clsData::FolderDirectory(gsUserID, kNewMemosFolder, 0));
    int floorFound = 0;
    qint32 found = 0;
    auto ours = [&] { found = folder.CheckForNewMessages(); };
    auto floor = [&] { floorFound = modFloor::ReadNewFiles(folderDir, knownNames); };
    // The new memos become unknown again, so each round finds the same ten files.
    auto forget = [&] {
        if (found != kNewMemos)
            Fail("the check did not find the new memos");
        // The last item is removed until the count is back to known, so the memos the check
        // appended are dropped.
        while (folder.FoldersMemos().Count() > known)
            folder.FoldersMemos().Remove(folder.FoldersMemos().Count());
    };
    const std::string figure = "new-memo check";
    const Medians warm = Compare(iRuns, false, ours, floor, forget);
    // Only the last floor round is checked.
    if (floorFound != kNewMemos)
        Fail("the floor did not find the new memos");
    PrintRow(figure, FormatMs(warm.Ours), FormatMs(warm.Floor), warm.Ours / warm.Floor);
    if (iColdRuns > 0) {
        const Medians cold = Compare(iColdRuns, true, ours, floor, forget);
        PrintRow(figure + " cold", FormatMs(cold.Ours), FormatMs(cold.Floor), cold.Ours / cold.Floor);
    }
}

void MeasureLoadAccounts(const QString& sDir, int iRuns, int iColdRuns) {
    UseStore(AccountStore(sDir));
    const std::string root = Native(AccountStore(sDir));
    std::unique_ptr<clsUsers> users;
    // A fresh clsUsers is loaded each round, and release checks the count and frees it before the
    // next round.
    auto ours = [&] {
        users = std::make_unique<clsUsers>();
        users->GetUsers();
    };
    auto floor = [&] { modFloor::ReadEveryAccount(root); };
    auto release = [&] {
        if (users->Count() != kAccounts)
            Fail("not every account was loaded");
        users.reset();
    };
    const std::string figure = "load accounts " + std::to_string(kAccounts);
    const Medians warm = Compare(iRuns, false, ours, floor, release);
    PrintRow(figure, FormatMs(warm.Ours), FormatMs(warm.Floor), warm.Ours / warm.Floor);
    if (iColdRuns > 0) {
        const Medians cold = Compare(iColdRuns, true, ours, floor, release);
        PrintRow(figure + " cold", FormatMs(cold.Ours), FormatMs(cold.Floor), cold.Ours / cold.Floor);
    }
}

void MeasureCheckPassword(const QString& sDir, int iRuns) {
    UseStore(MemoStore(sDir));
    clsUsers users;
    // A null result means the stored account could not be read.
    const clsUser* user = users.Add(modStoreGenerator::kSender);
    if (!user)
        Fail("the sender's account could not be read");
    // The floor derives the same key from the same salt and count as the stored verifier.
    const QStringList fields = user->Password().split('$');
    const int iterations = fields.value(1).toInt();
    const QByteArray salt = QByteArray::fromHex(fields.value(2).toLatin1());
    const std::string password = modStoreGenerator::kPassword.toUpper().toStdString();
    const std::string saltBytes(salt.constData(), static_cast<size_t>(salt.size()));
    bool matched = false;
    std::string key;
    const Medians m = Compare(
        iRuns, false, [&] { matched = user->CheckPassword(modStoreGenerator::kPassword); },
        [&] {
            if (!modFloor::DeriveKey(password, saltBytes, iterations, key))
                Fail("OpenSSL failed");
        },
        [&] {
            if (!matched)
                Fail("the password did not match");
        });
    // The floor's last derived key, in hex, must equal the stored one. This proves the floor did
    // the same derivation as the verifier.
    if (QByteArray(key.data(), static_cast<qsizetype>(key.size())).toHex() != fields.value(3).toLatin1())
        Fail("the floor derived another key");
    // The row label carries the iteration count read from the verifier, not a fixed figure.
    PrintRow("check password " + std::to_string(iterations), FormatMs(m.Ours), FormatMs(m.Floor), m.Ours / m.Floor);
}

// Every folder of the owner of the largest "[Read Memos]", searched as the search window searches
// them, a slice at a time, against listing and reading the same folders.
void MeasureSearch(const QString& sDir, int iRuns) {
    // This always uses the 20000 folder's reader. On a share this function is not called, because
    // that store is not written there.
    const int memos = kFolderSizes.back();
    UseStore(MemoStore(sDir));
    gsUserID = ReaderID(memos);
    clsUsers users;
    users.GetUsers();
    clsFolders folders;
    // The default folders are added with zero counts, and SetUpNonDefaultFolders adds the user's
    // other folders.
    for (const QString& name : kDefaultFolderNames)
        folders.Add(name, 0, 0);
    folders.SetUpNonDefaultFolders(gsUserID);
    const std::vector<SearchFolder> searched = clsMemoSearch::Folders(folders);
    std::vector<std::string> dirs;
    for (const SearchFolder& folder : searched)
        dirs.push_back(Native(clsData::FolderDirectory(gsUserID, folder.Name, folder.OrderNo)));
    const auto accounts = clsMemoSearch::Accounts(users);
    std::vector<SearchHit> hits;
    long long bytes = 0;
    const Medians m = Compare(
        iRuns, false,
        [&] {
            clsMemoSearch search(modStoreGenerator::kSearchQuery, QLocale::system(), accounts, searched);
            // Step is repeated until it returns false, and each call works for roughly one slice.
            // Hits accumulate across slices into hits.
            while (search.Step(std::chrono::milliseconds(modStoreGenerator::kSearchSliceMsecs), hits)) {
            }
        },
        [&] {
            bytes = 0;
            for (const std::string& dir : dirs)
                bytes += modFloor::ReadEveryFile(dir);
        },
        [&] {
            // The query must match some memos but not all of them. hits is cleared so that the
            // next round counts from zero.
            if (hits.empty() || hits.size() >= size_t(memos))
                Fail("the search found all or nothing");
            std::printf("# search %d: \"%s\" found %zu memos\n", memos, qPrintable(modStoreGenerator::kSearchQuery),
                        hits.size());
            hits.clear();
        });
    if (bytes <= 0)
        Fail("the floor read nothing");
    PrintRow("search " + std::to_string(memos), FormatMs(m.Ours), FormatMs(m.Floor), m.Ours / m.Floor);
}

void Measure(const QString& sDir, bool bQuick, bool bShare, const QString& sOnly) {
    // Warm runs are 5 or 15. Cold runs are 5 or 7, and they are forced to 0 on a share or when the
    // page cache cannot be dropped.
    const int iRuns = bQuick ? 5 : 15;
    int iColdRuns = bQuick ? 5 : 7;
    if (bShare) {
        // Dropping this machine's page cache leaves the server's and the share client's caches.
        std::printf("# on a share: warm rows only\n");
        iColdRuns = 0;
    } else {
        UseStore(MemoStore(sDir));
        // The cache-drop test runs on the sender's account file, which every memo store has.
        const QString sample = clsData::UserDirectory(modStoreGenerator::kSender) + QStringLiteral("UserInfo.KVN");
        if (!DropCachesWorks(Native(sample))) {
            std::printf("# cold rows skipped: the page cache cannot be dropped here "
                        "(needs root and a writable /proc/sys/vm/drop_caches)\n");
            iColdRuns = 0;
        }
    }
    // An empty sOnly runs every figure. A name that matches none runs nothing and prints nothing.
    auto wanted = [&](const char* figure) { return sOnly.isEmpty() || sOnly == QLatin1String(figure); };
    if (wanted("open"))
        MeasureOpenFolders(sDir, iRuns, iColdRuns, bQuick);
    if (wanted("check"))
        MeasureNewMemoCheck(sDir, iRuns, iColdRuns);
    if (wanted("accounts"))
        MeasureLoadAccounts(sDir, iRuns, iColdRuns);
    if (wanted("password") && !bShare)
        MeasureCheckPassword(sDir, iRuns);
    // The search row's store of 20,000 memos is not written on a share.
    if (wanted("search") && !bShare)
        MeasureSearch(sDir, iRuns);
}

// The RSS figures are divided by the folder's total file bytes. For example, a 300 MB peak over
// 100 MB of files prints 3. The contents are then emptied and marked for decoding, and finally the
// collection is dropped. RSS is read after each step.
void MeasureMemory(const QString& sDir) {
    const int memos = kFolderSizes.back();
    UseStore(MemoStore(sDir));
    gsUserID = ReaderID(memos);
    // The file total is taken before the folder is opened, so its reading adds nothing to the RSS
    // measured.
    const double files = modFloor::TotalFileSize(Native(clsData::FolderDirectory(gsUserID, kReadMemosFolder, 0)));
    const long long before = CurrentRss();
    clsFolder folder;
    folder.SetName(kReadMemosFolder);
    folder.RefreshMemos();
    if (folder.FoldersMemos().Count() != memos)
        Fail("the folder did not give all its memos");
    const long long peak = PeakRss();
    const long long opened = CurrentRss();
    const std::string count = std::to_string(memos);
    PrintRow("memory peak, open folder " + count, FormatMb(peak), FormatMb(files), peak / files);

    // The idle trim keeps this folder's list but releases the contents read so far.
    clsMemos& held = folder.FoldersMemos();
    // Every memo's content is emptied and flagged to be decoded again, while the list of memos is
    // kept.
    for (int i = 1; i <= held.Count(); ++i) {
        held.Item(i)->SetContent(QString());
        held.Item(i)->SetNeedDecode(true);
    }
    const long long released = CurrentRss();
    PrintRow("memory after trim, contents released " + count, FormatMb(released), FormatMb(files), released / files);
    // A folder the trim does not keep loses its collection.
    folder.SetFoldersMemos(nullptr);
    folder.SetNeedRefresh(true);
    const long long dropped = CurrentRss();
    PrintRow("memory after trim, folder dropped " + count, FormatMb(dropped), FormatMb(files), dropped / files);
    std::printf("# memory: the process held %s before opening; the open folder added %s\n", FormatMb(before).c_str(),
                FormatMb(opened - before).c_str());
    // The allocator keeps freed memory for reuse; this shows what handing it back would give.
    modMemory::GiveBackFreedMemory();
    std::printf("# memory after the trim and malloc_trim(0): %s\n", FormatMb(CurrentRss()).c_str());
}

// A figure of "open" followed by a number picks that reader: "open5000" gives reader5000, and a
// suffix that is not a number gives reader0. Each figure runs only our side, iTimes times.
void Profile(const QString& sDir, const QString& sFigure, int iTimes) {
    UseStore(MemoStore(sDir));
    if (sFigure.startsWith(QLatin1String("open"))) {
        gsUserID = ReaderID(sFigure.mid(4).toInt());
        for (int i = 0; i < iTimes; ++i) {
            qint32 noNewMemos = 0;
            clsMemos().RetrieveMemos(kReadMemosFolder, 0, false, noNewMemos);
        }
    } else if (sFigure == QLatin1String("check")) {
        gsUserID = modStoreGenerator::kNewMemosUser;
        clsFolder folder;
        folder.SetName(kNewMemosFolder);
        folder.RefreshMemos();
        const int known = folder.FoldersMemos().Count();
        std::mt19937 rng(7);
        modStoreGenerator::DeliverNewMemos(kNewMemos, rng);
        for (int i = 0; i < iTimes; ++i) {
            folder.CheckForNewMessages();
            // As in the check row, the appended memos are removed after each check so that every
            // pass finds new files.
            while (folder.FoldersMemos().Count() > known)
                folder.FoldersMemos().Remove(folder.FoldersMemos().Count());
        }
    } else if (sFigure == QLatin1String("search")) {
        gsUserID = ReaderID(kFolderSizes.back());
        clsUsers users;
        users.GetUsers();
        clsFolders folders;
        for (const QString& name : kDefaultFolderNames)
            folders.Add(name, 0, 0);
        for (int i = 0; i < iTimes; ++i) {
            clsMemoSearch search(modStoreGenerator::kSearchQuery, QLocale::system(), clsMemoSearch::Accounts(users),
                                 clsMemoSearch::Folders(folders));
            std::vector<SearchHit> hits;
            while (search.Step(std::chrono::milliseconds(modStoreGenerator::kSearchSliceMsecs), hits)) {
            }
        }
    } else if (sFigure == QLatin1String("accounts")) {
        // The account store replaces the memo store set at the top before any users are loaded.
        UseStore(AccountStore(sDir));
        for (int i = 0; i < iTimes; ++i)
            clsUsers().GetUsers();
    } else {
        Fail("unknown figure");
    }
}

void Generate(const QString& sDir, bool bShare) {
    // Both store directories are created before the generators write into them.
    QDir().mkpath(MemoStore(sDir));
    QDir().mkpath(AccountStore(sDir));
    modStoreGenerator::GenerateMemoStore(MemoStore(sDir), gFolderSizes, kNewMemosKnown);
    modStoreGenerator::GenerateAccountStore(AccountStore(sDir), kAccounts);
    const QString systemUserID = clsApp().GetSystemUserID();
    // The program store is made only when the operating system user gives a user ID, and never on
    // a share.
    if (!systemUserID.isEmpty() && !bShare) {
        QDir().mkpath(ProgramStore(sDir));
        modStoreGenerator::GenerateProgramStore(ProgramStore(sDir), systemUserID, modStoreGenerator::kListedMemos);
    }
    for (int memos : gFolderSizes) {
        UseStore(MemoStore(sDir));
        const QString dir = clsData::FolderDirectory(ReaderID(memos), kReadMemosFolder, 0);
        std::vector<qint64> sizes;
        for (const QFileInfo& info : QDir(dir).entryInfoList(QDir::Files))
            sizes.push_back(info.size());
        std::sort(sizes.begin(), sizes.end());
        qint64 total = 0;
        for (qint64 size : sizes)
            total += size;
        // The median is the element at size/2 of the sorted sizes; with 1000 files that is index
        // 500.
        std::printf("# folder of %d memos: files of %lld to %lld bytes, median %lld, %s in all\n", memos,
                    static_cast<long long>(sizes.front()), static_cast<long long>(sizes.back()),
                    static_cast<long long>(sizes[sizes.size() / 2]), FormatMb(total).c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    // Our side holds memory as the program does.
    modMemory::KeepFreedMemoryUntilIdle();
    // The arguments after the program name are decoded from the local 8-bit encoding. The mode is
    // first and the directory second.
    const QStringList args = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list.append(QString::fromLocal8Bit(argv[i]));
        return list;
    }();
    const QString mode = args.value(0);
    QString dir = args.value(1);
    if (dir.isEmpty() || !QDir::isAbsolutePath(dir))
        Fail("usage: kvbench generate|measure|memory DIR [--quick] [--share] [--only FIGURE]");
    // A trailing slash is added, because every store path is built by appending to dir.
    if (!dir.endsWith('/'))
        dir += '/';
    UseScratchSettings(QFile::encodeName(dir).toStdString());
    InstallQuietUserInterface();
    // The option's value is read only when "--only" comes after the mode. A missing value is empty
    // and selects every figure.
    const qsizetype only = args.indexOf(QStringLiteral("--only"));
    const bool share = args.contains(QStringLiteral("--share"));
    // The swap happens before any mode runs, so generate and measure use the same folder sizes on
    // a share.
    if (share)
        gFolderSizes = kShareFolderSizes;
    if (mode == QLatin1String("generate"))
        Generate(dir, share);
    else if (mode == QLatin1String("measure"))
        Measure(dir, args.contains(QStringLiteral("--quick")), share, only > 0 ? args.value(only + 1) : QString());
    else if (mode == QLatin1String("memory"))
        MeasureMemory(dir);
    else if (mode == QLatin1String("profile"))
        Profile(dir, args.value(2), std::max(1, args.value(3).toInt()));
    else
        Fail("unknown mode");
    return 0;
}
