#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Entries of one directory that the store takes for one (user directories whose IDs differ only in
// letter case; memo files that give one memo name: letter case, or a stray file beside a memo).
// Which of them the program would not have made is told by what the entries are, never by the
// order in which they were listed: members can choose names that list first.
namespace modEntryClashes {

enum class Kind {
    UserDirectories, // in the store root, listed by their directory names
    MemoFiles        // in a folder directory, listed by their file names
};

// For every entry of names (as listed, in any order) whose key is not empty and equals another's:
// the names it is to be reported with. Empty for an entry that stands; its own name alone for one
// the program would not have made; every name of the clash where that cannot be told, so that a
// person decides and nothing is moved automatically. iRootFd is the store root, iDirFd the
// directory listed (the same for user directories).
std::vector<QStringList> Judge(Kind kind, int iRootFd, int iDirFd, const std::vector<QString>& names,
                               const std::vector<QString>& keys);

// The user ID a memo name begins with (the name without its "~n" suffixes and its stamp); empty
// when the name is not made that way.
QString MemoNameUserID(const QString& sMemoName);

} // namespace modEntryClashes
