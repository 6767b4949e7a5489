#include "store/StoreContext.h"

QString gsUserID;

namespace {
QString gsMemoStorageDirectory;
} // namespace

namespace modStoreContext {

QString MemoStorageDirectory() {
    return gsMemoStorageDirectory;
}

void SetMemoStorageDirectory(const QString& sDirectory) {
    gsMemoStorageDirectory = sDirectory;
}

void Reset() {
    gsMemoStorageDirectory.clear();
    gsUserID.clear();
}

clsScope::clsScope(const QString& sDirectory) : msBefore(gsMemoStorageDirectory) {
    gsMemoStorageDirectory = sDirectory;
}

clsScope::~clsScope() {
    gsMemoStorageDirectory = msBefore;
}

} // namespace modStoreContext
