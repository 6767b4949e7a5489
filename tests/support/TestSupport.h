#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <functional>

// A fatal error caught in a test: the presenter installed by the fixtures throws it instead of
// ending the process.
struct FatalError {
    long Number = 0;
    QString Source;
    QString Message;
};

// Installs the throwing presenter.
void InstallThrowingPresenter();

// Runs f and returns the fatal error it raised; Number is -1 when it raised none.
FatalError CatchFatal(const std::function<void()>& f);

// The description inside the quotation marks of a fatal error message.
QString DescriptionOf(const FatalError& error);

// Every process-wide value of the program as in a program just started, on entry and again on exit.
class ProcessStateScope {
public:
    ProcessStateScope();
    ~ProcessStateScope();
    ProcessStateScope(const ProcessStateScope&) = delete;
    ProcessStateScope& operator=(const ProcessStateScope&) = delete;
};

// A memo storage directory in a temporary directory, the process-wide state pointed at it, the
// clock pinned, and all of it put back afterwards. KV_STORE_DIRS puts the temporary directory on
// another file system: one directory as seen through one or more mounts (two machines on one
// network share), separated by ':'; the store is made through the first.
class StoreFixture {
public:
    explicit StoreFixture(const QString& sUserID = QStringLiteral("clerk1"));
    ~StoreFixture();
    StoreFixture(const StoreFixture&) = delete;
    StoreFixture& operator=(const StoreFixture&) = delete;

    QString Root() const; // ends with "/"
    // The same directory as machine iMachine sees it: through the mounts of KV_STORE_DIRS in turn.
    QString RootOnMachine(int iMachine) const;
    // The same directory as the server sees it (KV_STORE_CHECK_DIR, the directory a share serves),
    // free of the share clients' caches, for looking at what was written; Root() without it.
    QString CheckRoot() const;
    void PinClock(const QDateTime& now);

    // Directories and files by path relative to the root.
    void MakeDir(const QString& sRelative) const;
    void WriteFile(const QString& sRelative, const QByteArray& bytes) const;
    QByteArray ReadFile(const QString& sRelative) const;
    bool Exists(const QString& sRelative) const;
    void SetModified(const QString& sRelative, const QDateTime& when) const;
    QStringList List(const QString& sRelative) const;

    // A user directory with its five default folders (no account file).
    void MakeUser(const QString& sUserID) const;
    // Writes a memo into a default folder through the store's own writer; returns its name.
    QString WriteMemo(const QString& sUserID, const QString& sFolderName, const QString& sContent,
                      const QString& sFrom = QString(), const QString& sTo = QString()) const;

private:
    ProcessStateScope mState;
    QTemporaryDir mDir;
};

// The store's share gone for as long as it lives: the root reads as an empty directory, as the mount
// point of a share whose server has stopped does, and the program has seen accounts there before.
// The store's entries come back afterwards.
class ShareGoneScope {
public:
    explicit ShareGoneScope(const StoreFixture& store);
    ~ShareGoneScope();
    ShareGoneScope(const ShareGoneScope&) = delete;
    ShareGoneScope& operator=(const ShareGoneScope&) = delete;

private:
    QString msRoot;
    QTemporaryDir mAside;
};

// The bytes of a parameter file, built independently of the writer.
QByteArray ParameterFileBytes(const QList<QPair<QByteArray, QByteArray>>& parameters);
