#include "store/StoreContext.h"

#include <atomic>

QString gsUserID;

namespace {
QString gsMemoStorageDirectory;
bool gbLookOnly = false;
std::atomic<bool> gbHeldAccounts{false};
} // namespace

namespace modStoreContext {

QString MemoStorageDirectory() {
    return gsMemoStorageDirectory;
}

void SetMemoStorageDirectory(const QString& sDirectory) {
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
    gsMemoStorageDirectory = sDirectory;
    gbLookOnly = bLookOnly;
}

clsScope::~clsScope() {
    gsMemoStorageDirectory = msBefore;
    gbLookOnly = mbLookOnlyBefore;
}

} // namespace modStoreContext
