#pragma once

#include <QString>
#include <QStringView>

namespace modCommon {

// A user ID read from a file is used in a path only when it is a plain name.
bool IsPlainName(QStringView sName);

// False for an empty path; otherwise makes sure it ends with "/".
bool CheckDirectory(QString& sDirectory);
// The directory can be opened for listing.
bool DoesDirectoryExist(const QString& sDirectory);
// Renames a directory given by full paths (onto its own path: nothing to do); false when the old
// directory does not exist, or no longer does when it is renamed.
bool RenameDirectory(QString sOldName, QString sNewName);
// A store root the group may write into needs the set-group-ID bit: without it, what a member makes
// keeps the member's own group, and the other members are refused it.
bool LacksSetGroupId(unsigned int iMode);
// Where the memo storage directory lacks that bit, the words that say so and how to fix it (to follow
// a refusal of the file system); empty otherwise.
QString MissingSetGroupIdAdvice();

// Empty when the directory may serve as memo storage directory, otherwise the reason why not.
QString ValidateKvNtoSubDirectories(const QString& vntDirectory);

} // namespace modCommon
