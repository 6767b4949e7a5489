/*
 * Tests how help pages are found and opened: each page must sit beside the program or in the data
 * directories, an unknown page gets the "not installed" message, and a launcher that fails or is
 * absent makes the program name the page's file instead. FakeLauncher swaps PATH for a temporary
 * directory holding, at most, a small shell script that logs the path it was asked to open. Tests
 * wait until no launcher QProcess remains before reading that log, so the result is read only
 * after the launcher has ended.
 */
#include "UiTestSupport.h"
#include "ui/dialogs/frmOptions.h"
#include "ui/dialogs/frmSelectUser.h"
#include "ui/dialogs/frmUpdateUserInfo.h"
#include "ui/dialogs/modHelp.h"
#include "ui/startup/frmSelectDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Expected message when no help page of the asked name can be found anywhere.
const QString kNotInstalled = QStringLiteral("The help file for this screen has not been installed");

// Expected message when the launcher fails or is absent; it names the page's full path beside the
// program, after a CRLF line break.
QString NotOpened(const QString& sPage) {
    return QStringLiteral("For an unknown reason, Kelvanote was not able to open the following Help file directly - "
                          "However, it can also be opened directly from your file manager - So, to open Help, please "
                          "open this file from your file manager:\r\n") +
           QCoreApplication::applicationDirPath() + '/' + sPage;
}

// Stands in for the desktop's launcher on PATH (the only thing on it): it notes what it was asked to
// open and ends as told ("" for no launcher at all).
class FakeLauncher {
public:
    // Saves PATH first so the destructor can restore it. With an empty ending no script is
    // written, so the new PATH holds no xdg-open at all.
    explicit FakeLauncher(const QByteArray& ending) : mPath(qgetenv("PATH")) {
        if (!ending.isEmpty()) {
            QFile script(mDir.filePath(QStringLiteral("xdg-open")));
            script.open(QIODevice::WriteOnly);
            // The script appends its first argument to the log, one per line, then runs the given
            // ending, for example "exit 3" for a nonzero status.
            script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + QFile::encodeName(Log()) + "\"\n" + ending + "\n");
            script.close();
            // Without the owner execute bit the process could not be started from PATH.
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        }
        // PATH is replaced outright, not extended, so no real launcher on the machine can be found
        // instead.
        qputenv("PATH", QFile::encodeName(mDir.path()));
    }
    // Restores the saved PATH so later tests find the real launchers again.
    ~FakeLauncher() { qputenv("PATH", mPath); }
    // Returns the logged paths; an empty list when the log was never created, that is, when no
    // script ran.
    QStringList Opened() const {
        QFile log(Log());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts)
                                             : QStringList();
    }

private:
    QString Log() const { return mDir.filePath(QStringLiteral("opened")); }
    QTemporaryDir mDir;
    QByteArray mPath;
};

// No launcher is left running: what it ended with has been told.
bool LaunchersDone() {
    // True when the application object has no QProcess children left; tests poll it so the log is
    // read only after every launcher has ended.
    return QCoreApplication::instance()->findChildren<QProcess*>().isEmpty();
}
} // namespace

class tst_Help : public QObject {
    Q_OBJECT
private slots:
    // Each help page must exist in KELVANOTE_BIN_DIR and carry a "Kelvanote Help" title; the page
    // name is the failure message.
    void pagesLieBesideTheProgram() {
        for (const char* page : {"HelpMain.HTM", "HelpMSD.HTM", "HelpAcc.HTM", "HelpUser.HTM", "HelpNew.HTM",
                                 "HelpOpen.HTM", "HelpOpts.HTM", "HelpFind.HTM"}) {
            QFile file(QStringLiteral(KELVANOTE_BIN_DIR "/") + QLatin1String(page));
            QVERIFY2(file.open(QIODevice::ReadOnly), page);
            const QByteArray html = file.readAll();
            QVERIFY2(html.contains("<title>Kelvanote Help"), page);
        }
    }

    // Puts HelpMain.HTM under a temporary XDG_DATA_HOME and expects HelpPagePath to return that
    // copy rather than the one beside the program.
    void installedPagesComeFromTheDataDirectoriesFirst() {
        QTemporaryDir data;
        QVERIFY(QDir(data.path()).mkpath(QStringLiteral("kelvanote/help")));
        QFile page(data.path() + QStringLiteral("/kelvanote/help/HelpMain.HTM"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<title>Kelvanote Help</title>");
        page.close();
        // The old value is kept so the variable can be put back before any check runs; a failing
        // QCOMPARE returns at once and would otherwise leave it changed.
        const QByteArray before = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        const QString installed = modCommon::HelpPagePath(QStringLiteral("HelpMain.HTM"));
        // A page the data directories lack is taken from beside the program, as in the build tree.
        const QString besideTheProgram = modCommon::HelpPagePath(QStringLiteral("HelpOpts.HTM"));
        // isNull tells an unset variable from one set to an empty string, so each is restored as
        // it was.
        if (before.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", before);
        QCOMPARE(installed, page.fileName());
        QCOMPARE(besideTheProgram, QCoreApplication::applicationDirPath() + QStringLiteral("/HelpOpts.HTM"));
        // A page found in neither place gives an empty path.
        QCOMPARE(modCommon::HelpPagePath(QStringLiteral("HelpNothing.HTM")), QString());
    }

    // An unknown page should produce exactly one message, the "not installed" one.
    void missingPage() {
        FakeUserInterfaceScope ui;
        modCommon::ShowHelp(QStringLiteral("HelpNothing.HTM"));
        QCOMPARE(ui->InfoMessages, QStringList{kNotInstalled});
    }

    // The launcher starting is no proof: one that finds no browser ends with a failure, and then the
    // page's file is named, as when there is no launcher at all. The window goes on meanwhile.
    void launcherFailureNamesThePage_data() {
        // Each row gives the script's last line; an empty ending means no launcher is installed at
        // all.
        QTest::addColumn<QByteArray>("ending");
        QTest::newRow("no browser found") << QByteArray("exit 3");
        QTest::newRow("launcher crashes") << QByteArray("kill -SEGV $$");
        QTest::newRow("no launcher installed") << QByteArray();
    }
    void launcherFailureNamesThePage() {
        QFETCH(QByteArray, ending);
        FakeUserInterfaceScope ui;
        FakeLauncher launcher(ending);
        frmOptions options;
        options.SetUpForm();
        options.show();
        QVERIFY(QTest::qWaitForWindowActive(&options));
        QTest::mouseClick(Child<QPushButton>(&options, QStringLiteral("cmdHelp")), Qt::LeftButton);
        // QTRY waits because the failure is only known after the launcher has ended, which happens
        // after the click returns.
        QTRY_COMPARE(ui->InfoMessages, QStringList{NotOpened(QStringLiteral("HelpOpts.HTM"))});
        QTRY_VERIFY(LaunchersDone());
        // With no launcher nothing was logged; otherwise the launcher was asked once for the
        // options page beside the program.
        QCOMPARE(launcher.Opened(), ending.isEmpty() ? QStringList()
                                                     : QStringList{QCoreApplication::applicationDirPath() +
                                                                   QStringLiteral("/HelpOpts.HTM")});
        // The options window must still be shown after the failure message.
        QVERIFY(options.isVisible());
    }

    // Pairs each dialog with the help page F1 is expected to open.
    void f1OpensTheWindowsPage_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("page");
        QTest::newRow("directory chooser") << "frmSelectDirectory"
                                           << "HelpMSD.HTM";
        QTest::newRow("account chooser") << "frmSelectUser"
                                         << "HelpAcc.HTM";
        QTest::newRow("user details") << "frmUpdateUserInfo"
                                      << "HelpUser.HTM";
        QTest::newRow("options") << "frmOptions"
                                 << "HelpOpts.HTM";
    }
    // Builds the named dialog behind a QDialog pointer so showing it and pressing F1 are the same
    // for all four; any unmatched name falls to frmUpdateUserInfo.
    void f1OpensTheWindowsPage() {
        QFETCH(QString, window);
        QFETCH(QString, page);
        FakeUserInterfaceScope ui;
        // "exit 0" makes the launcher succeed, so no message is expected.
        FakeLauncher launcher("exit 0");
        std::unique_ptr<QDialog> dialog;
        if (window == QLatin1String("frmSelectDirectory")) {
            auto d = std::make_unique<frmSelectDirectory>();
            d->SetUpForm(QStringLiteral("m"), QString());
            dialog = std::move(d);
        } else if (window == QLatin1String("frmSelectUser")) {
            auto d = std::make_unique<frmSelectUser>();
            d->SetUpForm();
            dialog = std::move(d);
        } else if (window == QLatin1String("frmOptions")) {
            auto d = std::make_unique<frmOptions>();
            d->SetUpForm();
            dialog = std::move(d);
        } else {
            auto d = std::make_unique<frmUpdateUserInfo>();
            d->SetUpForm(QStringLiteral("m"), QStringLiteral("ann"), QString(), QString(), true);
            dialog = std::move(d);
        }
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        PressKey(dialog.get(), Qt::Key_F1);
        // The log is read only once the launcher has ended and written its line.
        QTRY_VERIFY(LaunchersDone());
        QVERIFY(ui->InfoMessages.isEmpty());
        QCOMPARE(launcher.Opened(), QStringList{QCoreApplication::applicationDirPath() + '/' + page});
        QVERIFY(dialog->isVisible());
    }
};

QTEST_MAIN(tst_Help)
#include "tst_help.moc"
