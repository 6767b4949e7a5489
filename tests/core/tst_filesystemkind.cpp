// Which file systems the store takes for local, and which for a share whose modes it cannot trust.
#include "store/FileSystemKind.h"

#include <QTemporaryDir>
#include <QTest>

using modFileSystemKind::Kind;

class tst_FileSystemKind : public QObject {
    Q_OBJECT
private slots:
    void typesOfTheFileSystem_data() {
        QTest::addColumn<qulonglong>("type");
        QTest::addColumn<QString>("mountType");
        QTest::addColumn<bool>("networkOrFuse");
        QTest::addColumn<QString>("name");
        // Each row gives a statfs type number and a mount type, then the expected network flag and
        // display name. sshfs and smbnetfs share one type number, so the mount type is what tells
        // them apart in the name.
        QTest::newRow("sshfs") << 0x65735546ULL << "fuse.sshfs" << true << "FUSE (fuse.sshfs)";
        QTest::newRow("smbnetfs") << 0x65735546ULL << "fuse.smbnetfs" << true << "FUSE (fuse.smbnetfs)";
        QTest::newRow("cifs") << 0xFF534D42ULL << "cifs" << true << "SMB/CIFS (cifs)";
        QTest::newRow("smb3") << 0xFE534D42ULL << "smb3" << true << "SMB2 (smb3)";
        QTest::newRow("nfs4") << 0x6969ULL << "nfs4" << true << "NFS (nfs4)";
        QTest::newRow("ext4") << 0xEF53ULL << "ext4" << false << "ext4";
        QTest::newRow("tmpfs") << 0x01021994ULL << "tmpfs" << false << "tmpfs";
        // A type the code does not know, with no mount type, counts as local and is named by its
        // number in hex.
        QTest::newRow("unknown local") << 0x12345678ULL << "" << false << "type 0x12345678";
    }

    void typesOfTheFileSystem() {
        QFETCH(qulonglong, type);
        QFETCH(QString, mountType);
        QFETCH(bool, networkOrFuse);
        QFETCH(QString, name);
        // ClassifyType works on the numbers alone, so these rows give the same results on any
        // machine.
        const auto kind = modFileSystemKind::ClassifyType(static_cast<unsigned long>(type), mountType);
        QCOMPARE(kind.IsNetworkOrFuse(), networkOrFuse);
        QCOMPARE(kind.IsLocal(), !networkOrFuse);
        QCOMPARE(kind.Name, name);
        // A reason is given for every network or FUSE kind and for no local one.
        QCOMPARE(kind.Reason.isEmpty(), !networkOrFuse);
    }

    void pathsOnThisMachine() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The machine's scratch directory is on a local disk (or in memory) wherever the tests run.
        const auto local = modFileSystemKind::Classify(dir.path());
        QCOMPARE(local.FsKind, Kind::Local);
        QVERIFY(!local.Name.isEmpty());
        // A path that does not exist classifies as Unknown, which counts as neither local nor
        // network.
        const auto missing = modFileSystemKind::Classify(dir.path() + QStringLiteral("/not/there"));
        QCOMPARE(missing.FsKind, Kind::Unknown);
        QVERIFY(!missing.IsLocal() && !missing.IsNetworkOrFuse());
        // Each mount of KV_STORE_DIRS (scripts/stress --shares) is a share.
        for (const QString& mount : qEnvironmentVariable("KV_STORE_DIRS").split(':', Qt::SkipEmptyParts)) {
            const auto share = modFileSystemKind::Classify(mount);
            QVERIFY2(share.IsNetworkOrFuse(), qPrintable(mount + QStringLiteral(": ") + share.Name));
            // Every share listed is expected to be a FUSE mount.
            QVERIFY2(share.Name.startsWith(QStringLiteral("FUSE (fuse.")), qPrintable(share.Name));
        }
    }
};

QTEST_GUILESS_MAIN(tst_FileSystemKind)
#include "tst_filesystemkind.moc"
