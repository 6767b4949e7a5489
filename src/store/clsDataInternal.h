#pragma once

#include "store/DefaultFolders.h"
#include "store/StoreContext.h"
#include "store/StoreFiles.h"

#include <QString>

// Shared by the files that make up clsData, and by nothing else.
namespace modDataInternal {

// The error source of a clsData method, as the stop messages name it.
inline QString Source(const char* procedure) {
    return QStringLiteral("clsData:") + QLatin1String(procedure) + QStringLiteral(" Method");
}

inline QString Root() {
    return modStoreContext::MemoStorageDirectory();
}

inline modStoreFiles::Sharing FolderSharing(const QString& sFolderName, qint32 lOrderNo) {
    return lOrderNo == 0 && sFolderName == kNewMemosFolder ? modStoreFiles::Sharing::GroupDelivers
                                                           : modStoreFiles::Sharing::OwnerOnly;
}

// A memo delivered into "[New Memos]" is read by the folder's owner, not by its writer.
inline modStoreFiles::Sharing MemoFileSharing(const QString& sFolderName, qint32 lOrderNo) {
    return FolderSharing(sFolderName, lOrderNo) == modStoreFiles::Sharing::GroupDelivers
               ? modStoreFiles::Sharing::GroupReads
               : modStoreFiles::Sharing::OwnerOnly;
}

} // namespace modDataInternal
