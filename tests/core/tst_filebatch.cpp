/*
 * Tests clsFileBatch, which reads a list of files from a directory descriptor in one run and then
 * hands each file out through Take. The first test puts one entry of a given kind between two
 * regular files and calls Read. It then checks that Take gives the same bytes and times as
 * ReadWholeFile does for each name, refuses the entry wherever ReadWholeFile fails on it, and
 * leaves no descriptor open. The second test checks that each file is handed out once, only for
 * the descriptor it was read from, and never after Clear. It also checks that a new Read drops
 * what the previous run left untaken. Both tests skip when ReadsAhead is false.
 */
#include "store/FileBatch.h"
#include "store/StoreFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using modStoreFiles::clsFileBatch;
using modStoreFiles::FileTimes;

namespace {

// The kinds of entry placed between two regular files. In the data table only File and EmptyFile
// are expected to be handed over.
enum class Entry { File, EmptyFile, Directory, Pipe, Link, Missing, TooLarge };

void Make(const QString& sPath, Entry entry) {
    const QByteArray path = QFile::encodeName(sPath);
    QFile file(sPath);
    switch (entry) {
    case Entry::File:
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 40 copies of a 19-byte record, which makes 760 bytes of content.
        file.write(QByteArray("Subject\r\n5\r\nhello\r\n").repeated(40));
        break;
    case Entry::EmptyFile:
        QVERIFY(file.open(QIODevice::WriteOnly));
        break;
    case Entry::Directory:
        QVERIFY(::mkdir(path.constData(), 0700) == 0);
        break;
    case Entry::Pipe:
        QVERIFY(::mkfifo(path.constData(), 0600) == 0);
        break;
    case Entry::Link:
        // A symbolic link to a readable system file. Its row expects it to be refused anyway.
        QVERIFY(::symlink("/etc/hostname", path.constData()) == 0);
        break;
    case Entry::Missing:
        break;
    case Entry::TooLarge:
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte over kLargestFileSize, so the file's size alone makes it too large to read.
        QVERIFY(file.resize(modStoreFiles::kLargestFileSize + 1));
        break;
    }
}

int OpenFileCount() {
    // Counts this process's open descriptors by listing /proc/self/fd. The listing's own
    // descriptor appears on every call, so two counts can be compared.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

struct Directory {
    QTemporaryDir Temp;
    // Members are initialized in declaration order, so Temp already exists when it is opened.
    // O_CLOEXEC keeps the descriptor out of any child process.
    int Fd = ::open(QFile::encodeName(Temp.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The destructor body runs before Temp is destroyed, so the descriptor is closed before the
    // directory is removed.
    ~Directory() { ::close(Fd); }
    QString Path(const char* name) const { return Temp.path() + '/' + QLatin1String(name); }
};

} // namespace

class tst_FileBatch : public QObject {
    Q_OBJECT
private slots:
    // What a run hands over is what reading the file by itself gives; anything else it leaves to
    // that reading, which tells what is wrong with it.
    void aRunHandsOverWhatReadingAFileGives_data() {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("memo file") << Entry::File << true;
        QTest::newRow("empty file") << Entry::EmptyFile << true;
        QTest::newRow("directory") << Entry::Directory << false;
        QTest::newRow("pipe") << Entry::Pipe << false;
        QTest::newRow("link") << Entry::Link << false;
        QTest::newRow("missing") << Entry::Missing << false;
        QTest::newRow("larger than any memo file") << Entry::TooLarge << false;
    }
    void aRunHandsOverWhatReadingAFileGives() {
        QFETCH(Entry, entry);
        QFETCH(bool, handedOver);
        clsFileBatch batch;
        if (!batch.ReadsAhead())
            QSKIP("this kernel offers no io_uring");
        Directory dir;
        Make(dir.Path("before.KVN"), Entry::File);
        Make(dir.Path("entry.KVN"), entry);
        Make(dir.Path("after.KVN"), Entry::File);
        // Counted after the files exist and before Read, so any descriptor the run leaves open
        // shows as a difference at the end.
        const int filesOpen = OpenFileCount();

        batch.Read(dir.Fd, {"before.KVN", "entry.KVN", "after.KVN"});
        for (const char* name : {"before.KVN", "entry.KVN", "after.KVN"}) {
            // Filled in advance so that a taken file has to replace the buffer's contents;
            // appending to them would fail the comparison below.
            QByteArray bytes("left from the file before");
            FileTimes times;
            const bool taken = batch.Take(dir.Fd, name, bytes, times);
            // The two neighbours are always taken. The middle entry is taken only where its row
            // says so.
            QCOMPARE(taken, qstrcmp(name, "entry.KVN") != 0 || handedOver);
            QByteArray alone;
            FileTimes timesAlone;
            const int err = modStoreFiles::ReadWholeFile(dir.Fd, name, alone, &timesAlone);
            // For the middle entry, ReadWholeFile succeeds exactly where Take does, which ties the
            // batch's refusals to the single read's failures.
            QCOMPARE(err == 0, handedOver || qstrcmp(name, "entry.KVN") != 0);
            if (!taken)
                continue;
            QCOMPARE(bytes, alone);
            QCOMPARE(times.Modified, timesAlone.Modified);
            QCOMPARE(times.ChangedMsecs, timesAlone.ChangedMsecs);
            QCOMPARE(times.Inode, timesAlone.Inode);
        }
        // Every file the run opened is closed again.
        QCOMPARE(OpenFileCount(), filesOpen);
    }

    // A file is handed over once, only for the directory it was read from, and never after the run
    // is cleared (its directory is about to close, and another may come with the same number).
    void eachFileIsHandedOverOnceAndOnlyForItsDirectory() {
        clsFileBatch batch;
        if (!batch.ReadsAhead())
            QSKIP("this kernel offers no io_uring");
        Directory dir;
        Directory other;
        Make(dir.Path("a.KVN"), Entry::File);
        Make(dir.Path("b.KVN"), Entry::File);
        QByteArray bytes;
        FileTimes times;
        batch.Read(dir.Fd, {"a.KVN", "b.KVN"});
        // Same name but a different directory descriptor, so it is refused. The file stays
        // available for its own directory, as the next two calls show.
        QVERIFY(!batch.Take(other.Fd, "a.KVN", bytes, times));
        QVERIFY(batch.Take(dir.Fd, "b.KVN", bytes, times));
        // Take does not have to follow the order in which Read listed the files.
        QVERIFY(batch.Take(dir.Fd, "a.KVN", bytes, times));
        QVERIFY(!batch.Take(dir.Fd, "a.KVN", bytes, times));
        batch.Read(dir.Fd, {"a.KVN", "b.KVN"});
        // Clear drops the whole run, including b, which was never taken.
        batch.Clear();
        QVERIFY(!batch.Take(dir.Fd, "b.KVN", bytes, times));
        // The next run leaves out what the run before read and nobody took.
        batch.Read(dir.Fd, {"a.KVN"});
        batch.Read(dir.Fd, {"b.KVN"});
        // a.KVN was read by the previous run and not taken. It is not carried into the run that
        // reads only b.
        QVERIFY(!batch.Take(dir.Fd, "a.KVN", bytes, times));
        QVERIFY(batch.Take(dir.Fd, "b.KVN", bytes, times));
    }
};

QTEST_GUILESS_MAIN(tst_FileBatch)
#include "tst_filebatch.moc"
