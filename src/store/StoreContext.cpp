/*
 * Keeps the run's store state in file-level variables: the memo storage directory, the look-only
 * flag, whether accounts were seen, and the current user ID. Changing the directory clears the
 * held-accounts flag. clsScope swaps the directory and flag for its lifetime and then restores
 * them. A static initializer hands the error path its accessors before main.
 */
#include "store/StoreContext.h"

#include "common/modErrorHandling.h"
#include "store/StoreChecks.h"
#include "store/StoreFiles.h"
#include <atomic>

QString gsUserID;

namespace {
QString gsMemoStorageDirectory;
bool gbLookOnly = false;
std::atomic<bool> gbHeldAccounts{false};

bool IsRootReachable() {
    // The held-accounts flag lets a root that now reads as empty be judged a lost share.
    return modStoreFiles::IsStoreReachable(gsMemoStorageDirectory, gbHeldAccounts);
}

// The fatal-error path lies below the store and asks it through these. Set before main: whatever
// can point the store at a directory links this file in.
[[maybe_unused]] const bool kErrorAnswersSet = [] {
    modErrorHandling::SetStoreAnswers(
        {&modStoreContext::MemoStorageDirectory, &IsRootReachable, &modCommon::MissingSetGroupIdAdvice});
    return true;
}();
} // namespace

namespace modStoreContext {

QString MemoStorageDirectory() {
    return gsMemoStorageDirectory;
}

void SetMemoStorageDirectory(const QString& sDirectory) {
    // Accounts seen under one root say nothing of another.
    if (sDirectory != gsMemoStorageDirectory)
        gbHeldAccounts = false;
    gsMemoStorageDirectory = sDirectory;
}

bool IsLookOnly() {
    return gbLookOnly;
}

void SetLookOnly(bool bLookOnly) {
    gbLookOnly = bLookOnly;
}

void Reset() {
    // The look-only flag is left as it was.
    gsMemoStorageDirectory.clear();
    gsUserID.clear();
    gbHeldAccounts = false;
}

bool HeldAccounts() {
    return gbHeldAccounts;
}

void SetHeldAccounts(bool bHeld) {
    gbHeldAccounts = bHeld;
}

clsScope::clsScope(const QString& sDirectory, bool bLookOnly)
    : msBefore(gsMemoStorageDirectory), mbLookOnlyBefore(gbLookOnly) {
    // Assigned directly, not through SetMemoStorageDirectory, so the held-accounts flag stays
    // unchanged.
    gsMemoStorageDirectory = sDirectory;
    gbLookOnly = bLookOnly;
}

clsScope::~clsScope() {
    gsMemoStorageDirectory = msBefore;
    gbLookOnly = mbLookOnlyBefore;
}

} // namespace modStoreContext
