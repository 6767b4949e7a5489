#pragma once

#include <QString>

// The five default folders every account has, in the order of the folder list.
inline const QString kNewMemosFolder = QStringLiteral("[New Memos]");
inline const QString kReadMemosFolder = QStringLiteral("[Read Memos]");
inline const QString kSentMemosFolder = QStringLiteral("[Sent Memos]");
inline const QString kDraftMemosFolder = QStringLiteral("[Draft Memos]");
inline const QString kTrashFolder = QStringLiteral("[Trash]");
inline const QString kDefaultFolderNames[] = {kNewMemosFolder, kReadMemosFolder, kSentMemosFolder, kDraftMemosFolder,
                                              kTrashFolder};
