#include "store/StoreContext.h"

QString gsUserID;

namespace {
QString gsMemoStorageDirectory;
bool gbLookOnly = false;
} // namespace

namespace modStoreContext {

QString MemoStorageDirectory() {
    return gsMemoStorageDirectory;
}

void SetMemoStorageDirectory(const QString& sDirectory) {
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
