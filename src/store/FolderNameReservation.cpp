/*
 * Reserves a folder name, case-folded, by creating a hidden directory with an exclusive mkdirat.
 * The destructor removes that directory only when Take created it. A reservation found with a
 * recent change time counts as held; an older one is removed and taken over.
 */
#include "store/FolderNameReservation.h"

#include "common/TextRules.h"
#include "store/FilePublish.h"
#include "store/StoreFiles.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

clsFolderNameReservation::~clsFolderNameReservation() {
    if (mbHeld)
        ::unlinkat(miDirFd, mName.constData(), AT_REMOVEDIR);
}

int clsFolderNameReservation::Take(int iUserDirFd, const QString& sFolderName) {
    miDirFd = iUserDirFd;
    mName =
        QByteArray(modPublish::kReservationPrefix) + "folder-" + QFile::encodeName(modText::CaseFolded(sFolderName));
    // A second try follows the removal of a stale reservation; if another copy recreates it in
    // between, the result is EEXIST.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::mkdirat(miDirFd, mName.constData(), 0700) == 0) {
            mbHeld = true;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
        struct stat st {};
        // The change time, converted to milliseconds, decides whether a live holder still owns it.
        if (::fstatat(miDirFd, mName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
            modStoreFiles::IsYoungChange(qint64(st.st_ctim.tv_sec) * 1000 + st.st_ctim.tv_nsec / 1000000))
            return EEXIST;
        ::unlinkat(miDirFd, mName.constData(), AT_REMOVEDIR);
    }
    return EEXIST;
}
