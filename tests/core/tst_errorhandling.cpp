/*
 * Checks how the error handler reports and ends. Before each test, init installs a presenter that
 * throws, so a call to HandleError arrives as a FatalError that CatchFatal returns. The test then
 * compares the error's number, its source and its message, or only the description through
 * DescriptionOf. The cases are table text, extra text appended to it, a number with no table text,
 * a description already held in Err(), and a system errno. The last test forks a child with no
 * presenter and expects that process to exit with status 1.
 */
#include "common/modErrorHandling.h"
#include "support/TestSupport.h"

#include <QTest>
#include <sys/wait.h>
#include <unistd.h>

using modErrorHandling::HandleError;

namespace {
// Splits on the CR LF pair, so an expected list has one entry per message line and an empty entry
// for each blank line between sections.
QStringList Lines(const QString& message) {
    return message.split(QStringLiteral("\r\n"));
}
} // namespace

class tst_ErrorHandling : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function. The throwing presenter turns the handler's exit into a
    // catchable FatalError, and clearing the flag means each test's check of gbReportingError only
    // sees that test's call.
    void init() {
        InstallThrowingPresenter();
        gbReportingError = false;
    }

    void ownErrorMessageLineByLine() {
        const FatalError e =
            CatchFatal([] { HandleError(1035, QStringLiteral("clsData:LoadDataFromFile Method"), false, QString()); });
        QVERIFY(gbReportingError);
        QCOMPARE(e.Number, 1035);
        QCOMPARE(e.Source, QStringLiteral("clsData:LoadDataFromFile Method"));
        const QStringList expected{
            QStringLiteral("The following error has occurred:"),
            QString(),
            QStringLiteral("\"An incomplete memo was found in the folder and was deleted - Please Restart Kelvanote\""),
            QString(),
            QStringLiteral("Error Source: \"clsData:LoadDataFromFile Method\""),
            QStringLiteral("Error Number: 1035"),
            QString(),
            QStringLiteral("Kelvanote will abort immediately to ensure that no damage is done"),
        };
        // The message has eight lines: a heading, a blank line, the quoted table text, a blank
        // line, the source and number lines, a blank line and a closing sentence.
        QCOMPARE(Lines(e.Message), expected);
    }

    void extraTextFollowsTableText() {
        const FatalError e =
            CatchFatal([] { HandleError(1005, QStringLiteral("src"), false, QStringLiteral("/store/x.KVN")); });
        // For 1005 the extra text is joined to the end of the table text with a colon and a space.
        QVERIFY(DescriptionOf(e).startsWith(QStringLiteral("Someone has tampered with the following file")));
        QVERIFY(DescriptionOf(e).endsWith(QStringLiteral("before Kelvanote can start: /store/x.KVN")));
        const FatalError e1015 = CatchFatal([] { HandleError(1015, QStringLiteral("s"), false, QStringLiteral("m")); });
        // 1015's table text ends in "file", so the result is that text, then ": ", then "m".
        QCOMPARE(DescriptionOf(e1015), QStringLiteral("There was an error in deleting the following file: m"));
    }

    void numberWithoutText() {
        const FatalError e = CatchFatal([] { HandleError(1001, QStringLiteral("s"), false, QStringLiteral("x")); });
        // 1001 has no table text, so the fallback sentence ends in the number itself. The extra
        // text follows it with no separator, giving "1001" then "x".
        QCOMPARE(DescriptionOf(e), QStringLiteral("The following custom error number has been raised which has no "
                                                  "text description in the resource file: 1001x"));
        // Without extra text, GetErrorText gives the fallback sentence ending in the bare number.
        QCOMPARE(modErrorHandling::GetErrorText(1001),
                 QStringLiteral("The following custom error number has been raised which has no text description "
                                "in the resource file: 1001"));
    }

    void ownDescriptionIgnoresExtraText() {
        // When the flag passed is true, the description already set in Err() is reported unchanged
        // and the extra text is dropped.
        modErrorHandling::Err().Description = QStringLiteral("Permission denied");
        const FatalError e = CatchFatal([] { HandleError(13, QStringLiteral("s"), true, QStringLiteral("ignored")); });
        QCOMPARE(DescriptionOf(e), QStringLiteral("Permission denied"));
        // An errno becomes the error number, and the system's text for it is joined to the path
        // with ": ".
        const FatalError sys = CatchFatal(
            [] { modErrorHandling::HandleSystemError(ENOENT, QStringLiteral("src"), QStringLiteral("/a/b")); });
        QCOMPARE(sys.Number, long(ENOENT));
        QCOMPARE(DescriptionOf(sys), QStringLiteral("No such file or directory: /a/b"));
    }

    void withoutPresenterTheProcessEndsAfterTheMessage() {
        // The exit happens in a forked child so that only the child ends, while the parent waits
        // and reads the child's status.
        const pid_t child = fork();
        if (child == 0) {
            // With the presenter removed nothing throws. Closing stderr keeps anything the child
            // prints out of the test log.
            modErrorHandling::SetErrorPresenter(nullptr);
            ::close(STDERR_FILENO);
            HandleError(1020, QStringLiteral("s"), false, QString());
        }
        int status = 0;
        // The child must exit normally with code 1 rather than die by a signal or return into the
        // test runner.
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 1);
    }
};

QTEST_GUILESS_MAIN(tst_ErrorHandling)
#include "tst_errorhandling.moc"
