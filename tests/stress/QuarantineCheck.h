#pragma once

// The administrator's way out of a damaged store, run on a store the tests have damaged: the
// quarantine moves exactly the entries the audit names, the store is clean then (the quarantine
// directory passed over by the listings and the checks), the command-line client and the program
// run on it, and a restore gives back the very tree there was.
#include "StressSupport.h"
#include "cli/StoreAudit.h"
#include "cli/StoreQuarantine.h"
#include "model/clsFolder.h"
#include "model/clsFolders.h"
#include "store/StoreChecks.h"

#include <QCryptographicHash>
#include <QFile>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace quarantine_check {

// Every entry below sDir (links and pipes as themselves, never followed) with its kind, mode, owner,
// size and link target, a regular file with a hash of its bytes (one larger than any the program
// writes with its inode: a rename keeps it, a rewrite does not). Directory times are left out, as
// every move into and out of a directory changes them.
inline void TreeLines(const QByteArray& sDir, const QByteArray& sRelative, QByteArrayList& lines) {
    DIR* dir = ::opendir(sDir.constData());
    if (!dir)
        return;
    QByteArrayList names;
    while (const dirent* e = ::readdir(dir))
        if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0)
            names << QByteArray(e->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const QByteArray& name : names) {
        const QByteArray path = sDir + '/' + name;
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0)
            continue;
        QByteArray line = sRelative + name + ' ' + QByteArray::number(st.st_mode, 8) + ' ' +
                          QByteArray::number(st.st_uid) + ' ' + QByteArray::number(qint64(st.st_size));
        if (S_ISLNK(st.st_mode)) {
            char target[4096];
            const ssize_t n = ::readlink(path.constData(), target, sizeof target);
            line += " -> " + QByteArray(target, n > 0 ? int(n) : 0);
        } else if (S_ISREG(st.st_mode)) {
            line += ' ' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
                    QByteArray::number(qint64(st.st_mtim.tv_nsec));
            if (st.st_size > modStoreFiles::kLargestFileSize) {
                line += " inode " + QByteArray::number(qulonglong(st.st_ino));
            } else {
                const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                QFile file;
                if (fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
                    line += ' ' + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
                else if (fd >= 0)
                    ::close(fd);
            }
        }
        lines << line;
        if (S_ISDIR(st.st_mode))
            TreeLines(path, sRelative + name + '/', lines);
    }
}

inline QByteArray TreeHash(const QString& sRoot) {
    QByteArrayList lines;
    TreeLines(QFile::encodeName(sRoot), QByteArray(), lines);
    return lines.join('\n');
}

// kelvanote-cli with its arguments and standard input; its exit status, and what it said on standard
// error (its standard output is thrown away).
inline int RunCli(const QStringList& args, const QByteArray& input, QByteArray& said) {
    int fds[2];
    int errs[2];
    if (::pipe(fds) != 0 || ::pipe(errs) != 0)
        return -1;
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(fds[0], 0);
        ::close(fds[0]);
        ::close(fds[1]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(errs[1], 2);
        ::close(errs[0]);
        QByteArrayList bytes{QByteArray(KELVANOTE_CLI)};
        for (const QString& arg : args)
            bytes << QFile::encodeName(arg);
        std::vector<char*> argv;
        for (QByteArray& arg : bytes)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[0]);
    ::close(errs[1]);
    (void)!::write(fds[1], input.constData(), size_t(input.size()));
    ::close(fds[1]);
    said.clear();
    char buffer[4096];
    for (ssize_t n; (n = ::read(errs[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, n);
    ::close(errs[0]);
    return WaitForChild(child);
}

// The entry moved clears the finding at sPath: it is that entry, holds it, or is the file of
// another ending whose name leads the reader to it.
inline bool Clears(const QString& sMoved, const QString& sPath) {
    if (sPath == sMoved || sPath.startsWith(sMoved + '/'))
        return true;
    const QString dir = sPath.section('/', 0, -2);
    return sMoved.section('/', 0, -2) == dir && sMoved.section('/', -1).chopped(4) == sPath.section('/', -1).chopped(4);
}

inline QStringList Lines(const std::vector<StoreFinding>& findings) {
    QStringList lines;
    for (const StoreFinding& f : findings)
        lines << modStoreAudit::FormatFinding(f);
    return lines;
}

inline bool Exists(const QString& sPath) {
    struct stat st {};
    return ::lstat(QFile::encodeName(sPath).constData(), &st) == 0;
}

// The program's start on the store, for every account in it: the accounts, each one's folders (the
// default folders made where missing, as the program does) and the memos of every folder.
inline FatalError RunProgram() {
    const QString userBefore = gsUserID;
    const FatalError stop = CatchFatal([] {
        gobjUser = nullptr;
        gobjUsers = std::make_unique<clsUsers>();
        gobjUsers->GetUsers();
        for (int i = 1; i <= gobjUsers->Count(); ++i) {
            gsUserID = gobjUsers->Item(i)->UserID();
            clsFolders folders;
            folders.SetUpDefaultFolders(gsUserID);
            folders.SetUpNonDefaultFolders(gsUserID);
            for (int f = 1; f <= folders.Count(); ++f)
                folders.Item(f)->RefreshMemos();
        }
    });
    gsUserID = userBefore;
    return stop;
}

// Empty when the round trip held, else what went wrong. Every account's password is "secret".
inline QString RoundTrip(const QString& sRoot) {
    const QByteArray before = TreeHash(sRoot);
    const std::vector<StoreFinding> findings = modStoreAudit::AuditStore(sRoot);
    const modStoreQuarantine::QuarantineResult moved = modStoreQuarantine::Quarantine(sRoot, findings);
    if (!moved.Failure.isEmpty() || !moved.NotMoved.empty())
        return QStringLiteral("not quarantined: ") + moved.Failure +
               (moved.NotMoved.empty() ? QString() : moved.NotMoved[0].Path + ' ' + moved.NotMoved[0].Reason);

    // Exactly what the audit named: each finding cleared by a moved entry, each entry moved clearing
    // one, and each moved entry gone from the store and kept in the run under its own path.
    std::vector<StoreFinding> expectedAfter;
    for (const StoreFinding& f : findings) {
        if (!f.Note.isEmpty()) {
            expectedAfter.push_back(f); // a writer may be at work: left for the next look
            continue;
        }
        if (std::none_of(moved.Moved.begin(), moved.Moved.end(), [&](const QString& m) { return Clears(m, f.Path); }))
            return QStringLiteral("not moved: ") + f.Path;
    }
    const QString run = modStoreQuarantine::Directory(sRoot) + '/' + moved.Run + '/';
    for (const QString& m : moved.Moved) {
        if (std::none_of(findings.begin(), findings.end(), [&](const StoreFinding& f) { return Clears(m, f.Path); }))
            return QStringLiteral("moved though not named: ") + m;
        if (Exists(m) || !Exists(run + m.mid(sRoot.size())))
            return QStringLiteral("not moved into the run: ") + m;
    }
    if (moved.Moved.isEmpty() != moved.Run.isEmpty() || moved.Moved.isEmpty() != !Exists(run))
        return QStringLiteral("a run without entries, or entries without a run");

    const QStringList after = Lines(modStoreAudit::AuditStore(sRoot));
    if (after != Lines(expectedAfter))
        return QStringLiteral("the store after the quarantine: ") + after.join(QStringLiteral("; "));
    if (!modCommon::ValidateKvNtoSubDirectories(sRoot).isEmpty())
        return QStringLiteral("the store is refused as memo storage directory");
    if (modStoreQuarantine::Runs(sRoot) != (moved.Run.isEmpty() ? QStringList() : QStringList{moved.Run}))
        return QStringLiteral("runs: ") + modStoreQuarantine::Runs(sRoot).join(' ');
    if (!moved.Run.isEmpty()) {
        const modStoreQuarantine::RestoreResult restored = modStoreQuarantine::Restore(sRoot, moved.Run);
        if (!restored.Failure.isEmpty() || !restored.NotRestored.empty())
            return QStringLiteral("not restored: ") + restored.Failure +
                   (restored.NotRestored.empty() ? QString() : restored.NotRestored[0].Path);
    }
    if (TreeHash(sRoot) != before)
        return QStringLiteral("the tree restored differs: ") + QString::fromUtf8(TreeHash(sRoot));

    // Once more, and the program itself starts on what is left (it makes missing default folders), and
    // kelvanote-cli lists every account's new memos.
    const modStoreQuarantine::QuarantineResult again = modStoreQuarantine::Quarantine(sRoot, findings);
    if (again.Moved != moved.Moved)
        return QStringLiteral("a second quarantine moved other entries");
    const FatalError stop = RunProgram();
    if (stop.Number != -1)
        return QStringLiteral("the program stopped: ") + DescriptionOf(stop);
    // The program has made again any default folder that was moved aside; kelvanote-cli makes none.
    for (const QString& user : {QStringLiteral("clerk1"), QStringLiteral("bob")}) {
        // Only a real directory is an account: a link named like one is passed over by every listing.
        struct stat userDirectory {};
        const QString userPath = sRoot + QStringLiteral("KvNtO-") + user;
        if (::lstat(QFile::encodeName(userPath).constData(), &userDirectory) != 0 || !S_ISDIR(userDirectory.st_mode) ||
            !Exists(userPath + QStringLiteral("/UserInfo.KVN")))
            continue;
        QByteArray said;
        const int status = RunCli({"list", sRoot, "--user", user}, "secret\n", said);
        // An account just written may be passed over as still being written (3), but only then.
        if (status != 0 && !(status == 3 && !expectedAfter.empty()))
            return QStringLiteral("kelvanote-cli list --user %1 ended with %2: %3")
                .arg(user)
                .arg(status)
                .arg(QString::fromUtf8(said));
    }

    return QString();
}

} // namespace quarantine_check
