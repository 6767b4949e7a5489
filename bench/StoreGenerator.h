#pragma once

#include <QString>
#include <random>
#include <vector>

// Builds the benchmark stores through the program's own writer, so the files are exactly what the
// program writes: memos dated by pinning the clock, accounts with password verifiers.
namespace modStoreGenerator {

inline const QString kPassword = QStringLiteral("Secret Pass 1");
// Receives deliveries while a known "[New Memos]" is checked.
inline const QString kNewMemosUser = QStringLiteral("newmemos");
// Sends those deliveries; its account carries a verifier with the program's own iteration count.
inline const QString kSender = QStringLiteral("sender");

// The scratch directory's stores (sDir ends with "/"): memos for the folder, check and password rows,
// accounts for loading accounts, program for starting the whole program.
inline QString MemoStore(const QString& sDir) {
    return sDir + QStringLiteral("memos/");
}
inline QString AccountStore(const QString& sDir) {
    return sDir + QStringLiteral("accounts/");
}
inline QString ProgramStore(const QString& sDir) {
    return sDir + QStringLiteral("program/");
}

// The memos the main window lists: its fill is timed on ReaderID(kListedMemos)'s "[Read Memos]",
// and the program store's "[New Memos]" holds as many.
inline constexpr int kListedMemos = 5000;

// What the search rows look for (a colleague and a word of the texts: most memos are read to their
// end without a match), and the slice the search window reads in.
inline const QString kSearchQuery = QStringLiteral("clerk07 invoice");
inline constexpr int kSearchSliceMsecs = 10;

// The owner of the "[Read Memos]" folder of iMemos memos.
QString ReaderID(int iMemos);

// Points the program at a store root (an absolute directory ending with "/").
void UseStore(const QString& sRoot);

// A store with one reader per folder size, kNewMemosUser with iNewMemosKnown memos in
// "[New Memos]" and kSender. Memo ages spread over 60 days, file sizes from 300 bytes to 12 KB.
void GenerateMemoStore(const QString& sRoot, const std::vector<int>& folderSizes, int iNewMemosKnown);
// A store whose one account, sUserID, holds iMemos memos in "[New Memos]": the program logs on to
// it by itself when sUserID is the operating system user's.
void GenerateProgramStore(const QString& sRoot, const QString& sUserID, int iMemos);
// A store of iAccounts accounts, each with its default folders.
void GenerateAccountStore(const QString& sRoot, int iAccounts);

// kSender sends iCount memos to kNewMemosUser now: saved in "[Sent Memos]", copied to "[New Memos]".
void DeliverNewMemos(int iCount, std::mt19937& rng);

} // namespace modStoreGenerator
