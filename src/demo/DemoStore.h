#pragma once

#include <QList>
#include <QString>

// A small office to try the program on: accounts with printed passwords, own folders, and memos
// of the last weeks in every folder, all written through the program's own writer.
namespace modDemoStore {

struct DemoAccount {
    QString UserID;
    QString FullName;
    QString Password;
};

QList<DemoAccount> Accounts();

// The hidden file that marks a directory as a demo store, so the demo never touches another store.
inline const QString kMarkerFileName = QStringLiteral(".kelvanote-demo");

// Makes the demo store in sDirectory, which must be missing or empty, or a demo store that is to be
// made again (bRemake). False with sError saying why when the directory is another store or cannot
// be used.
bool MakeDemoStore(const QString& sDirectory, bool bRemake, QString& sError);

} // namespace modDemoStore
