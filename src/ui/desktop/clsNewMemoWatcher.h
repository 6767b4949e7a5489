#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>

class QFileSystemWatcher;
class QTimer;

// Starts the new-memo check soon after the user's "[New Memos]" directory changes, one check for a
// burst of deliveries, where the file system tells of changes. Network and FUSE file systems do not
// tell of changes made on other machines: there the timer alone looks. Checks asked for while
// another run is under way wait until it has ended.
class clsNewMemoWatcher : public QObject {
    Q_OBJECT
public:
    // fnCheck runs the check (announcing always, or as the settings say) and answers false when it
    // could not run now.
    explicit clsNewMemoWatcher(std::function<bool(bool bAlwaysNotifyUsers)> fnCheck, QObject* parent = nullptr);
    ~clsNewMemoWatcher() override;

    // Watches sDirectory where its file system tells of changes; false where the timer alone looks.
    bool Watch(const QString& sDirectory);
    bool Watching() const;
    // A check asked for by the user: runs at once or as soon as no other run is under way.
    void RequestCheck(bool bAlwaysNotifyUsers);

    // Whether sPath lies on a network or FUSE file system (or cannot be told).
    static bool IsRemoteFileSystem(const QString& sPath);
    // Lets tests say which paths count as remote; an empty function gives the file system's answer.
    static void SetRemoteCheckForTests(std::function<bool(const QString&)> fnRemote);

private:
    void DirectoryChanged();
    void RunPending();

    std::function<bool(bool)> mfnCheck;
    QFileSystemWatcher* mWatcher = nullptr;
    QString msDirectory;
    QTimer* mGather;
    QTimer* mRetry;
    QElapsedTimer mFirstChange;
    bool mbPending = false;
    bool mbAlwaysNotifyUsers = false;
};
