#pragma once

#include <QString>

// The naming rules of the store's directories and memo files, on names alone: nothing here looks at
// the file system.
namespace modStorePaths {

// What starts the name of every directory the program makes, and of those a listing passes over.
inline const QString kValidationText = QStringLiteral("KvNtO-");
inline const QString kPassedOverPrefix = QStringLiteral("KvNtX-");
inline const QString kFileExt = QStringLiteral(".KVN");

// True when the name is one the program makes.
bool ParseUserDirectoryName(const QString& sName, QString& sUserID);
bool ParseFolderDirectoryName(const QString& sName, QString& sFolderName, qint32& lOrderNo);
bool IsDefaultFolderDirectoryName(const QString& sName);

// The memo file's name without its extension.
QString TakeOffFileExt(const QString& sFileName);

} // namespace modStorePaths
