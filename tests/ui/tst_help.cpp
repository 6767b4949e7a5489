#include "UiTestSupport.h"
#include "ui/dialogs/frmOptions.h"
#include "ui/dialogs/frmSelectUser.h"
#include "ui/dialogs/frmUpdateUserInfo.h"
#include "ui/dialogs/modHelp.h"
#include "ui/startup/frmSelectDirectory.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {
const QString kNotInstalled = QStringLiteral("The help file for this screen has not been installed");
}

// Stands in for the web browser.
class Browser : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    void Open(const QUrl& url) { Opened << url; }
};

class tst_Help : public QObject {
    Q_OBJECT
private slots:
    void pagesLieBesideTheProgram() {
        for (const char* page : {"HelpMain.HTM", "HelpMSD.HTM", "HelpAcc.HTM", "HelpUser.HTM", "HelpNew.HTM",
                                 "HelpOpen.HTM", "HelpOpts.HTM", "HelpFind.HTM"}) {
            QFile file(QStringLiteral(KELVANOTE_BIN_DIR "/") + QLatin1String(page));
            QVERIFY2(file.open(QIODevice::ReadOnly), page);
            const QByteArray html = file.readAll();
            QVERIFY2(html.contains("<title>Kelvanote Help"), page);
        }
    }

    void installedPagesComeFromTheDataDirectoriesFirst() {
        QTemporaryDir data;
        QVERIFY(QDir(data.path()).mkpath(QStringLiteral("kelvanote/help")));
        QFile page(data.path() + QStringLiteral("/kelvanote/help/HelpMain.HTM"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<title>Kelvanote Help</title>");
        page.close();
        const QByteArray before = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        const QString installed = modCommon::HelpPagePath(QStringLiteral("HelpMain.HTM"));
        // A page the data directories lack is taken from beside the program, as in the build tree.
        const QString besideTheProgram = modCommon::HelpPagePath(QStringLiteral("HelpOpts.HTM"));
        if (before.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", before);
        QCOMPARE(installed, page.fileName());
        QCOMPARE(besideTheProgram, QCoreApplication::applicationDirPath() + QStringLiteral("/HelpOpts.HTM"));
        QCOMPARE(modCommon::HelpPagePath(QStringLiteral("HelpNothing.HTM")), QString());
    }

    void missingPage() {
        FakeUserInterfaceScope ui;
        modCommon::ShowHelp(QStringLiteral("HelpNothing.HTM"));
        QCOMPARE(ui->InfoMessages, QStringList{kNotInstalled});
    }

    void noBrowserNamesThePage() {
        // The test platform has no web browser to hand the page to.
        FakeUserInterfaceScope ui;
        modCommon::ShowHelp(QStringLiteral("HelpMSD.HTM"));
        QCOMPARE(ui->InfoMessages,
                 QStringList{QStringLiteral("For an unknown reason, Kelvanote was not able to open the following "
                                            "Help file directly - However, it can also be opened directly from "
                                            "your file manager - So, to open Help, please open this file from "
                                            "your file manager:\r\n") +
                             QCoreApplication::applicationDirPath() + QStringLiteral("/HelpMSD.HTM")});
    }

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
    void f1OpensTheWindowsPage() {
        QFETCH(QString, window);
        QFETCH(QString, page);
        FakeUserInterfaceScope ui;
        Browser browser;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "Open");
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
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QVERIFY(ui->InfoMessages.isEmpty());
        QCOMPARE(browser.Opened, QList<QUrl>{QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + '/' + page)});
        QVERIFY(dialog->isVisible());
    }
};

QTEST_MAIN(tst_Help)
#include "tst_help.moc"
