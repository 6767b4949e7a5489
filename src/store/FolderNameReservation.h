#pragma once

#include <QByteArray>
#include <QString>

// Two copies of the program that make or rename a folder to one name at the same moment both find
// the name free before either acts. The name, ignoring letter case, is first reserved with an
// exclusive mkdir of a hidden directory in the user directory (every listing passes over it), so
// only one of them checks and acts; the other finds it reserved and is told, as for a memo moved.
class clsFolderNameReservation {
public:
    clsFolderNameReservation() = default;
    ~clsFolderNameReservation();
    clsFolderNameReservation(const clsFolderNameReservation&) = delete;
    clsFolderNameReservation& operator=(const clsFolderNameReservation&) = delete;

    // 0, EEXIST while another copy holds it, or the errno. One left by a copy of the program that was
    // ended while it held it (older than a minute) is taken over.
    int Take(int iUserDirFd, const QString& sFolderName);

private:
    int miDirFd = -1;
    QByteArray mName;
    bool mbHeld = false;
};
