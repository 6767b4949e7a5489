/*
 * Tests the startup windows: the message window's captions, its plain-text box, its height rule in
 * twips, the keys that close it, the splash screen's version label and timed pause, and the
 * handling of a fatal error. Heights are compared in pixels through TwipsToPixels against
 * frmMessage's own MessageBoxHeight and WindowHeight. The fatal error test starts this same
 * executable again with "--fatal-error-child". main sends that run to RunFatalErrorChild, and the
 * parent reads what the child printed on its standard output.
 */
#include "UiTestSupport.h"
#include "common/modErrorHandling.h"
#include "ui/dialogs/modWindows.h"
#include "ui/startup/ProgramErrorPresenter.h"
#include "ui/startup/clsProgramUserInterface.h"
#include "ui/startup/frmMessage.h"
#include "ui/startup/frmSplash.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <cstdio>

using modWindows::TwipsToPixels;

namespace {
// Child process: a fatal error raised inside an event handler, with the program's own presenter.
// It reports the window it saw on standard output and presses Enter there.
int RunFatalErrorChild() {
    // The error goes through the presenter and user interface that the program itself installs, so
    // the window the child reports is the program's own.
    modErrorHandling::InstallProgramErrorPresenter();
    modCommon::InstallProgramUserInterface();
    QTimer poll;
    // Every 20 ms the poll looks for a modal window. Once one is up, it prints the window's
    // caption and the text of "rtfMessage", then presses Enter, which closes the window.
    QObject::connect(&poll, &QTimer::timeout, [] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window)
            return;
        const auto* box = window->findChild<QTextEdit*>(QStringLiteral("rtfMessage"));
        std::printf("caption=%s\nmessage=%s\n", qPrintable(window->windowTitle()),
                    qPrintable(box ? box->toPlainText() : QString()));
        std::fflush(stdout);
        PressKey(window, Qt::Key_Return);
    });
    poll.start(20);
    // A zero-delay single shot runs inside the event loop, so HandleError is raised from an event
    // handler. "ran on after the error" can only appear if HandleError returns, and the parent
    // checks that it never appears.
    QTimer::singleShot(0, [] {
        modErrorHandling::HandleError(1035, QStringLiteral("clsData:LoadDataFromFile Method"), false, QString());
        std::printf("ran on after the error\n");
    });
    // This marker prints only if the child is still running after ten seconds, so its absence
    // shows that the process ended inside HandleError.
    QTimer::singleShot(10000, [] { std::printf("never shown\n"); });
    return QApplication::exec();
}
} // namespace

class tst_StartupWindows : public QObject {
    Q_OBJECT
private slots:
    void messageWindowCaptions() {
        FakeUserInterfaceScope ui;
        QString infoCaption;
        {
            // This driver sits in its own block, and infoCaption is compared only after the block
            // closes. Fired() is already false straight after ShowMessageWindow returns.
            ModalDriver driver([&](QDialog* d) {
                infoCaption = d->windowTitle();
                d->accept();
            });
            modCommon::ShowMessageWindow(QStringLiteral("Saved"));
            QVERIFY(!driver.Fired());
        }
        QCOMPARE(infoCaption, QStringLiteral("Kelvanote - Information"));
        QString errorCaption;
        ModalDriver driver([&](QDialog* d) {
            errorCaption = d->windowTitle();
            d->accept();
        });
        modCommon::ShowErrorMessage(QStringLiteral("Broken"));
        QCOMPARE(errorCaption, QStringLiteral("Kelvanote - ERROR"));
    }

    void messageIsPlainText() {
        frmMessage window;
        // The tags and the ampersand must show literally, and the "\r\n" must become a single line
        // break.
        const QString message = QStringLiteral("<b>Subject</b> & <i>more</i>\r\nsecond line");
        window.SetUpForm(message);
        auto* box = Child<QTextEdit>(&window, QStringLiteral("rtfMessage"));
        QCOMPARE(box->toPlainText(), QStringLiteral("<b>Subject</b> & <i>more</i>\nsecond line"));
        QVERIFY(box->isReadOnly());
    }

    void heightFollowsTheLines_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("boxTwips");
        QTest::addColumn<int>("windowTwips");
        // One line gives a box of 570 twips and a window of 1470. Three lines give 1110 and 2010,
        // so each extra line adds 270 twips and the window stays 900 twips taller than the box.
        // The trailing break in the next row counts as a third line.
        QTest::newRow("one line") << QStringLiteral("Short") << 570 << 1470;
        QTest::newRow("three lines") << QStringLiteral("one\r\ntwo\r\nthree") << 1110 << 2010;
        QTest::newRow("trailing line break") << QStringLiteral("one\r\ntwo\r\n") << 1110 << 2010;
        // A boxTwips of -1 selects the wrapped branch: "word " repeated 200 times and trimmed is a
        // single line that has to wrap.
        QTest::newRow("wrapped") << QStringLiteral("word ").repeated(200).trimmed() << -1 << -1;
    }
    void heightFollowsTheLines() {
        QFETCH(QString, message);
        QFETCH(int, boxTwips);
        QFETCH(int, windowTwips);
        frmMessage window;
        window.SetUpForm(message);
        auto* box = Child<QTextEdit>(&window, QStringLiteral("rtfMessage"));
        if (boxTwips < 0) {
            // A long line wraps at the box's width: more than one line, and the box holds them all.
            QVERIFY(box->height() > TwipsToPixels(570));
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // A scroll bar maximum of 0 means every wrapped line fits in the box without
            // scrolling.
            QCOMPARE(box->verticalScrollBar()->maximum(), 0);
            return;
        }
        QCOMPARE(box->height(), TwipsToPixels(boxTwips));
        QCOMPARE(window.height(), TwipsToPixels(windowTwips));
    }

    void heightMatchesTheLinesShown() {
        // Messages that wrap at every point of a line: the box is exactly as high as the lines it
        // shows, with no scroll bar and no spare line.
        QStringList wrong;
        QStringList messages;
        // Cycling through three word lengths moves the wrap points, so messages of 1 to 90 words
        // break at many different places.
        for (int words = 1; words <= 90; ++words) {
            QString message;
            for (int i = 0; i < words; ++i)
                message += QStringList{"alpha ", "be ", "gamma-delta "}[i % 3];
            messages << message.trimmed();
        }
        messages << QStringLiteral(
            "The following character is not allowed to be used in the User ID - Please re-enter the User ID:\r\ntab");
        messages << QStringLiteral(
            "The directory/folder for storing all users' memos cannot be accessed currently - Either the computer with "
            "this directory/folder is down, the file path to the directory/folder has been changed, or the "
            "directory/folder has been moved to another location - If the computer is down, press CANCEL and wait "
            "until the computer is back up - Otherwise, enter the new directory/folder location:");
        messages << QStringLiteral("You have entered too many characters for the User ID as it is limited to 20 "
                                   "characters and you have entered 40000 characters - Please re-enter the User ID");
        messages << QStringLiteral("There is already an account with that User ID set up");
        for (const QString& message : messages) {
            const int words = message.size();
            frmMessage window;
            window.SetUpForm(message);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            auto* box = Child<QTextEdit>(&window, QStringLiteral("rtfMessage"));
            int lines = 0;
            // The lines shown are the sum of the laid-out lines of each block, counted after
            // show(), so wrapped lines are included.
            for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next())
                lines += block.layout()->lineCount();
            if (box->height() != TwipsToPixels(frmMessage::MessageBoxHeight(lines)) ||
                box->verticalScrollBar()->isVisible())
                wrong << QStringLiteral("%1 words: %2 lines shown, box %3 px").arg(words).arg(lines).arg(box->height());
        }
        // Mismatches are collected across all the messages and reported together instead of
        // stopping at the first one.
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    }

    void heightRule() {
        // WindowHeight(n) minus MessageBoxHeight(n) is 900 for both 1 and 3 lines. WindowHeight(0)
        // is fixed separately at 1350.
        QCOMPARE(frmMessage::MessageBoxHeight(1), 570);
        QCOMPARE(frmMessage::WindowHeight(1), 1470);
        QCOMPARE(frmMessage::MessageBoxHeight(3), 1110);
        QCOMPARE(frmMessage::WindowHeight(3), 2010);
        QCOMPARE(frmMessage::WindowHeight(0), 1350);
    }

    void onlyEnterAndEscapeClose() {
        // None of these keys may close the window. The key is named in the failure text.
        for (Qt::Key key : {Qt::Key_A, Qt::Key_Space, Qt::Key_F1, Qt::Key_Delete, Qt::Key_Backspace}) {
            frmMessage window;
            window.SetUpForm(QStringLiteral("Hello"));
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            PressKey(&window, key);
            QVERIFY2(window.isVisible(), qPrintable(QKeySequence(key).toString()));
        }
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            frmMessage window;
            window.SetUpForm(QStringLiteral("Hello"));
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The key reaches the window whichever control has the focus.
            Child<QPushButton>(&window, QStringLiteral("cmdOK"))->setFocus();
            PressKey(&window, key);
            QVERIFY2(!window.isVisible(), qPrintable(QKeySequence(key).toString()));
        }
    }

    void fatalErrorShowsTheMessageAndEndsTheProcess() {
        QProcess child;
        // This is the same executable, and main routes the flag to RunFatalErrorChild before any
        // test runs.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--fatal-error-child")});
        // The 20 s limit leaves room beyond the child's 10 s marker.
        QVERIFY(child.waitForFinished(20000));
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        // A normal exit with EXIT_FAILURE shows that the process ended itself rather than
        // crashing.
        QCOMPARE(child.exitCode(), EXIT_FAILURE);
        // The child prints what it saw on the window, so the caption and message are checked in
        // its output.
        QVERIFY2(out.contains(QStringLiteral("caption=Kelvanote - ERROR\n")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("message=The following error has occurred:\n\n\"An incomplete memo")),
                 qPrintable(out));
        QVERIFY(out.contains(QStringLiteral("Error Number: 1035\n\nKelvanote will abort immediately")));
        QVERIFY(!out.contains(QStringLiteral("ran on")));
        QVERIFY(!out.contains(QStringLiteral("never shown")));
    }

    void splashVersionAndPause() {
        QElapsedTimer clock;
        clock.start();
        frmSplash splash;
        // The version label is set during construction, before show().
        QCOMPARE(Child<QLabel>(&splash, QStringLiteral("lblVersion"))->text(), QStringLiteral("Version 2.0.3"));
        QVERIFY(!splash.mbPauseEnded);
        splash.show();
        // The clock starts before the splash is constructed, so the pause ends no sooner than 1000
        // ms after that. The timer named "Timer" must also be stopped once the pause has ended.
        QTRY_VERIFY_WITH_TIMEOUT(splash.mbPauseEnded, 5000);
        QVERIFY(clock.elapsed() >= 1000);
        QVERIFY(!splash.findChild<QTimer*>(QStringLiteral("Timer"))->isActive());
    }
};

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The flag is checked before qExec, so the child process runs no tests.
    if (argc > 1 && QByteArray(argv[1]) == "--fatal-error-child")
        return RunFatalErrorChild();
    tst_StartupWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startupwindows.moc"
