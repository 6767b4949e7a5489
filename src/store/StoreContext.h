#pragma once

#include <QString>

// What the store knows of the run, set by start-up or by the command-line client: the memo storage
// directory, below which every store path is built and whose permission bits new entries follow,
// and the current user, whose folders the memo listings read.
namespace modStoreContext {

// The memo storage directory, an absolute path ending with "/"; empty until it is set.
QString MemoStorageDirectory();
void SetMemoStorageDirectory(const QString& sDirectory);

// Forgets the directory and the current user.
void Reset();

// The store has been seen holding accounts in this run: should its root read as empty or missing
// later, its share has gone (a mount point left behind), not its accounts.
bool HeldAccounts();
void SetHeldAccounts(bool bHeld);

// The store is only looked at (the store audit): readers never remove anything, not even the empty
// files that the program otherwise clears before it stops.
bool IsLookOnly();
void SetLookOnly(bool bLookOnly);

// Points the store at another directory for as long as it lives (the store audit looks at a store
// of its own choosing, only looking), then back.
class clsScope {
public:
    explicit clsScope(const QString& sDirectory, bool bLookOnly = false);
    ~clsScope();
    clsScope(const clsScope&) = delete;
    clsScope& operator=(const clsScope&) = delete;

private:
    QString msBefore;
    bool mbLookOnlyBefore;
};

} // namespace modStoreContext

// The current user's user ID.
extern QString gsUserID;
