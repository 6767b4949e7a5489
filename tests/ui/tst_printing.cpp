/*
 * Tests printing memos through frmStatusMessage. Each test queues memos with AddPrintJob and runs
 * exec. The PdfPrinters helper collects each job as a PDF file, records the job names and calls
 * OnJob with the job's number while the status window is modal. The output is checked with the
 * command-line tools pdfinfo, pdftotext and pdffonts, and failures are checked through the
 * messages recorded by FakeUserInterfaceScope. One test prints through a real CUPS queue, which it
 * creates and removes itself.
 */
#include "MemoTestSupport.h"
#include "support/TestSupport.h"
#include "ui/memo/frmStatusMessage.h"

#include <QDir>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cups/cups.h>

namespace {

QString Run(const QString& sProgram, const QStringList& args) {
    return PdfPrinters::Run(sProgram, args);
}

// Reads pdfinfo's "Pages:" line. It returns -1 when there is no match, so an unreadable file fails
// a page comparison instead of counting as zero pages.
int PageCount(const QString& sPdf) {
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Run("pdfinfo", {sPdf}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString Text(const QString& sPdf) {
    return PdfPrinters::Text(sPdf);
}

// The words of each page with their boxes, in points from the paper's top left corner.
struct Word {
    QString Text;
    double XMin, YMin, XMax, YMax;
};
// pdftotext -bbox writes XHTML with one page element per page and one word element per word,
// carrying its box. Splitting on "<page " and dropping the first chunk, the header, makes index i
// hold page i. The fifth capture is the word's text, which goes first in Word.
QList<QList<Word>> WordsByPage(const QString& sPdf) {
    const QString html = Run("pdftotext", {"-bbox", sPdf, "-"});
    QList<QList<Word>> pages;
    static const QRegularExpression page(QStringLiteral("<page "));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (const QString& chunk : html.split(page).mid(1)) {
        QList<Word> words;
        for (auto it = word.globalMatch(chunk); it.hasNext();) {
            const auto m = it.next();
            words.append({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                          m.captured(4).toDouble()});
        }
        pages << words;
    }
    return pages;
}

// The names of the jobs waiting in a print queue, as the queue shows them.
QStringList JobTitles(const QString& sQueue) {
    cups_job_t* jobs = nullptr;
    // A myjobs of 0 lists every user's jobs, and CUPS_WHICHJOBS_ACTIVE lists only those not yet
    // finished. The array belongs to this function and is released with cupsFreeJobs.
    const int count = cupsGetJobs(&jobs, sQueue.toLocal8Bit().constData(), 0, CUPS_WHICHJOBS_ACTIVE);
    QStringList titles;
    for (int i = 0; i < count; ++i)
        titles << QString::fromUtf8(jobs[i].title);
    cupsFreeJobs(count, jobs);
    return titles;
}

// pdffonts lists the embedded font names; a test looks for a bold face among them.
QString FontList(const QString& sPdf) {
    return Run("pdffonts", {sPdf});
}

} // namespace

class tst_Printing : public QObject {
    Q_OBJECT
private slots:
    void oneMemoWithBoldLabelsDateAndCriticalLine() {
        FakeUserInterfaceScope ui;
        PdfPrinters printers;
        QString status;
        // OnJob runs while the status window is the active modal, so its status label can be read
        // mid-job.
        printers.OnJob = [&](int) { status = Child<QLabel>(QApplication::activeModalWidget(), "lblStatus")->text(); };
        frmStatusMessage window;
        window.AddPrintJob("Budget <b>1999</b>", "First line\r\nSecond line", true, "Alice Smith",
                           "Bob Jones, Clerk One", "00:05:09 7/Sep/1999");
        window.exec();
        QCOMPARE(status, QStringLiteral("Printing Memo to Default Printer"));
        QCOMPARE(window.PrintedJobs(), 1);
        QCOMPARE(printers.Files.size(), 1);
        QCOMPARE(PageCount(printers.Files[0]), 1);
        const QStringList lines = Text(printers.Files[0]).split('\n');
        // The date "00:05:09 7/Sep/1999" prints as "Tuesday 7 September 1999 12:05 AM": hour 00
        // becomes 12 AM and the seconds are dropped. The subject's tags print as plain text.
        // CRITICAL and a blank line come before the body's CRLF-separated lines.
        QCOMPARE(
            lines.mid(0, 8),
            (QStringList{"Subject: Budget <b>1999</b>", "From: Alice Smith", "To: Bob Jones, Clerk One",
                         "Date Sent: Tuesday 7 September 1999 12:05 AM", "CRITICAL", "", "First line", "Second line"}));
        // Labels bold, values regular.
        const QString fonts = FontList(printers.Files[0]);
        // Some font in the file must be bold; this checks for one, not which words use it.
        QVERIFY2(fonts.contains("Bold"), qPrintable(fonts));
        QVERIFY(ui->InfoMessages.isEmpty());
    }

    void threeMemosOneDocumentEach() {
        FakeUserInterfaceScope ui;
        PdfPrinters printers;
        QStringList statuses;
        printers.OnJob = [&](int) {
            statuses << Child<QLabel>(QApplication::activeModalWidget(), "lblStatus")->text();
        };
        frmStatusMessage window;
        // From the compose window: no date, so no "Date Sent: " line; an empty text still prints its head.
        window.AddPrintJob("Draft one", "", false, "Clerk One", "Alice Smith", QString());
        window.AddPrintJob("Second", "Body two", false, "Alice Smith", "Clerk One", "14:03:07 5/Dec/1999");
        window.AddPrintJob("Third", "Body three", true, "Bob Jones", "Clerk One", "09:00:00 6/Dec/1999");
        window.exec();
        // With more than one memo queued, the status numbers each one, unlike the single-memo
        // wording above.
        QCOMPARE(statuses,
                 (QStringList{"Printing Memo 1 of 3 to Default Printer", "Printing Memo 2 of 3 to Default Printer",
                              "Printing Memo 3 of 3 to Default Printer"}));
        QCOMPARE(printers.Files.size(), 3);
        const QString first = Text(printers.Files[0]);
        QVERIFY(first.startsWith("Subject: Draft one\nFrom: Clerk One\nTo: Alice Smith\n"));
        QVERIFY(!first.contains("Date Sent"));
        QVERIFY(!first.contains("CRITICAL"));
        QVERIFY(Text(printers.Files[1]).contains("Date Sent: Sunday 5 December 1999 2:03 PM"));
        QVERIFY(!Text(printers.Files[1]).contains("CRITICAL"));
        QVERIFY(Text(printers.Files[2]).contains("Date Sent: Monday 6 December 1999 9:00 AM\nCRITICAL\n\nBody three"));
        for (const QString& file : printers.Files)
            QCOMPARE(PageCount(file), 1);
        // The printer's queue names each job after its memo.
        QCOMPARE(printers.JobNames, (QStringList{"Draft one", "Second", "Third"}));
    }

    void longTextRunsOverPagesInsideOneInchMargins() {
        FakeUserInterfaceScope ui;
        PdfPrinters printers;
        QStringList content;
        for (int i = 1; i <= 150; ++i)
            content << QStringLiteral("Line %1 of a long memo that tells of many things").arg(i);
        // A word far longer than a line is broken inside the margins.
        content.insert(40, QString(400, 'W'));
        frmStatusMessage window;
        window.AddPrintJob("Long", content.join("\r\n"), false, "Alice Smith", "Clerk One", QString());
        window.exec();
        const QString pdf = printers.Files.value(0);
        const int pages = PageCount(pdf);
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        const QList<QList<Word>> words = WordsByPage(pdf);
        // One word list per page, so no page lacks an entry.
        QCOMPARE(words.size(), pages);
        // A4 is 595 x 842 points; an inch is 72.
        constexpr double kInch = 72.0, kWidth = 595.0, kHeight = 842.0, kSlack = 0.6;
        for (int p = 0; p < pages; ++p) {
            // Every page, the last one too, holds text: no blank page at the end.
            QVERIFY2(!words[p].isEmpty(), qPrintable(QString::number(p)));
            double left = kWidth, top = kHeight, right = 0, bottom = 0;
            for (const Word& w : words[p]) {
                left = std::min(left, w.XMin);
                top = std::min(top, w.YMin);
                right = std::max(right, w.XMax);
                bottom = std::max(bottom, w.YMax);
            }
            // With A4 at 595 by 842 points and the slack allowed, the left edge must lie in [71.4,
            // 75) and the top in [71.4, 76), while the right edge must stay at or below 523.6 and
            // the bottom at or below 770.6.
            QVERIFY2(left >= kInch - kSlack && left < kInch + 3, qPrintable(QString::number(left)));
            QVERIFY2(top >= kInch - kSlack && top < kInch + 4, qPrintable(QString::number(top)));
            QVERIFY2(right <= kWidth - kInch + kSlack, qPrintable(QString::number(right)));
            QVERIFY2(bottom <= kHeight - kInch + kSlack, qPrintable(QStringLiteral("page %1: %2").arg(p).arg(bottom)));
        }
        // The long word is wrapped, not cut: all of its letters are printed.
        const QString text = Text(pdf);
        QCOMPARE(text.count('W'), 400);
        QVERIFY(text.contains("Line 1 of a long memo"));
        QVERIFY(text.contains("Line 150 of a long memo"));
        // Each of the 150 lines appears exactly once across all the pages.
        QCOMPARE(text.count("of a long memo"), 150);
    }

    // Whatever the line heights, a line is printed once: on the page it fits on, never also clipped at
    // the foot of the page before.
    void everyLineIsPrintedOnce_data() {
        QTest::addColumn<int>("paragraphWords");
        // The rows set how many words make up a paragraph, which changes the line heights around
        // each page break.
        QTest::newRow("one long paragraph") << 2000;
        QTest::newRow("paragraphs of a few lines") << 37;
        QTest::newRow("one-line paragraphs") << 5;
    }
    void everyLineIsPrintedOnce() {
        QFETCH(int, paragraphWords);
        FakeUserInterfaceScope ui;
        PdfPrinters printers;
        QStringList words;
        for (int i = 1; i <= 2000; ++i)
            words << QStringLiteral("w%1%2").arg(i).arg(i % paragraphWords == 0 ? QStringLiteral("\r\n") : " ");
        frmStatusMessage window;
        window.AddPrintJob("Long", words.join(QString()), false, "Alice Smith", "Clerk One", QString());
        window.exec();
        const QString pdf = printers.Files.value(0);
        QVERIFY(PageCount(pdf) >= 3);
        // Splits on whitespace and counts exact tokens, so "w1" does not count "w10".
        const QStringList printed = Text(pdf).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        QStringList twice;
        for (int i = 1; i <= 2000; ++i)
            if (const qsizetype n = printed.count(QStringLiteral("w%1").arg(i)); n != 1)
                twice << QStringLiteral("w%1: %2").arg(i).arg(n);
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join(", ")));
    }

    void cancelDuringTheSecondJob() {
        FakeUserInterfaceScope ui;
        PdfPrinters printers;
        frmStatusMessage window;
        QString shownAfterCancel;
        // Cancel is clicked while the first memo is with the printer; that one is printed whole.
        printers.OnJob = [&](int iJob) {
            // The zero-delay shot defers the click until OnJob has returned and the event loop
            // runs again, so the first job completes before Cancel lands.
            if (iJob == 1)
                QTimer::singleShot(0, &window, [&] {
                    QTest::mouseClick(Child<QPushButton>(&window, "cmdCancel"), Qt::LeftButton);
                    // Read right after the click, before the window has finished stopping.
                    shownAfterCancel = Child<QLabel>(&window, "lblStatus")->text();
                });
        };
        for (int i = 1; i <= 3; ++i)
            window.AddPrintJob(QStringLiteral("Memo %1").arg(i), "Text", false, "Alice Smith", "Clerk One", QString());
        window.exec();
        QCOMPARE(shownAfterCancel, QStringLiteral("Cancelling..."));
        QCOMPARE(window.PrintedJobs(), 1);
        QCOMPARE(printers.Files.size(), 1);
        QVERIFY(Text(printers.Files[0]).contains("Memo 1"));
    }

    void noPrinterOrAFailingOneIsToldNeverFatal() {
        FakeUserInterfaceScope ui;
        InstallThrowingPresenter();
        // The factory returns no job and sets a reason; the reason ends the message shown to the
        // user.
        modPrinting::SetPrinterFactory([](QString& sWhyNot) {
            sWhyNot = QStringLiteral("there is no default printer");
            return std::unique_ptr<modPrinting::clsPrintJob>();
        });
        {
            frmStatusMessage window;
            window.AddPrintJob("One", "Text", false, "Alice Smith", "Clerk One", QString());
            window.exec();
            QCOMPARE(window.PrintedJobs(), 0);
        }
        // With a single memo, the message says "The memo" and carries no number.
        QCOMPARE(ui->InfoMessages, QStringList{"The memo could not be printed as there is no default printer"});

        // A printer whose output cannot be opened: the painter never starts.
        modPrinting::SetPrinterFactory([](QString&) {
            auto printer = std::make_unique<QPrinter>();
            printer->setOutputFormat(QPrinter::PdfFormat);
            // The directory does not exist, so the PDF output cannot be opened and painting fails
            // at the first job.
            printer->setOutputFileName(QStringLiteral("/nonexistent-directory/memo.pdf"));
            return modPrinting::PaintedJob(std::move(printer));
        });
        ui->InfoMessages.clear();
        {
            frmStatusMessage window;
            window.AddPrintJob("One", "Text", false, "Alice Smith", "Clerk One", QString());
            window.AddPrintJob("Two", "Text", false, "Alice Smith", "Clerk One", QString());
            window.exec();
            QCOMPARE(window.PrintedJobs(), 0);
        }
        // With two memos, the message numbers the one that failed and says the rest were skipped;
        // neither memo counts as printed.
        QCOMPARE(ui->InfoMessages,
                 QStringList{"Memo 1 of 2 could not be printed as the printer could not be started, and the memos "
                             "after it were not printed either"});
        // Sets the empty factory back; the real-queue test relies on this to print through the
        // system's printer.
        modPrinting::SetPrinterFactory({});
    }

    // A printer that refuses the job is told as any other failure: the window closes, the program
    // goes on, and the memos are where they were.
    void aRefusedJobIsToldNeverASuccess() {
        FakeUserInterfaceScope ui;
        InstallThrowingPresenter();
        PdfPrinters printers;
        printers.Refusal = QStringLiteral("the printer office did not take it (not accepting jobs)");
        frmStatusMessage window;
        window.AddPrintJob("One", "Text", false, "Alice Smith", "Clerk One", QString());
        window.AddPrintJob("Two", "Text", false, "Alice Smith", "Clerk One", QString());
        window.exec();
        QCOMPARE(window.PrintedJobs(), 0);
        // Only the first memo reached the printer before the refusal; the second was never sent.
        QCOMPARE(printers.JobNames, QStringList{"One"});
        QCOMPARE(ui->InfoMessages,
                 QStringList{"Memo 1 of 2 could not be printed as the printer office did not take it (not accepting "
                             "jobs), and the memos after it were not printed either"});
    }

    // The same through the print system itself, where one runs and lets this user add a queue: a
    // queue that takes jobs shows the memo's subject; one that refuses them is told.
    void aRealQueueThatRefusesJobs() {
        // Skips instead of failing where the print system's administration tools are absent.
        for (const char* tool : {"lpadmin", "cupsreject", "cupsdisable"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP("the print system's tools are not installed");
        // The process id in the name keeps concurrent runs from sharing a queue.
        const QString queue = QStringLiteral("kelvanote-test-%1").arg(QCoreApplication::applicationPid());
        QProcess add;
        add.start(QStringLiteral("lpadmin"), {"-p", queue, "-E", "-v", "ipp://127.0.0.1:9/nowhere"});
        // Adding a queue can need rights this user lacks; the test skips and reports the tool's
        // error text.
        if (!add.waitForFinished(20000) || add.exitStatus() != QProcess::NormalExit || add.exitCode() != 0)
            QSKIP(qPrintable(QStringLiteral("no print queue can be added here: ") +
                             QString::fromLocal8Bit(add.readAllStandardError()).trimmed()));
        // The destructor runs on every return from this test, including a failed QCOMPARE. It
        // deletes the queue and restores LPDEST as it was before this test changed it.
        struct Cleanup {
            QString Queue;
            QByteArray Destination = qgetenv("LPDEST");
            ~Cleanup() {
                QProcess::execute(QStringLiteral("lpadmin"), {"-x", Queue});
                if (Destination.isNull())
                    qunsetenv("LPDEST");
                else
                    qputenv("LPDEST", Destination);
            }
        } cleanup{queue};
        // Jobs wait in the stopped queue; none goes to its device.
        QCOMPARE(QProcess::execute(QStringLiteral("cupsdisable"), {queue}), 0);
        // LPDEST names the default destination for print clients, so the program's default printer
        // becomes this queue.
        qputenv("LPDEST", queue.toLocal8Bit());
        FakeUserInterfaceScope ui;
        InstallThrowingPresenter();
        modPrinting::SetPrinterFactory({});
        {
            frmStatusMessage window;
            window.AddPrintJob("Order 4471", "Text", false, "Alice Smith", "Clerk One", QString());
            window.exec();
            QCOMPARE(window.PrintedJobs(), 1);
        }
        QCOMPARE(ui->InfoMessages, QStringList());
        // The queue lists the job under the memo's subject.
        QCOMPARE(JobTitles(queue), QStringList{"Order 4471"});

        // cupsreject makes the queue refuse new jobs while keeping the one already waiting.
        QCOMPARE(QProcess::execute(QStringLiteral("cupsreject"), {queue}), 0);
        {
            frmStatusMessage window;
            window.AddPrintJob("Refused", "Text", false, "Alice Smith", "Clerk One", QString());
            window.exec();
            QCOMPARE(window.PrintedJobs(), 0);
        }
        QCOMPARE(ui->InfoMessages.size(), 1);
        // The message names the queue and the reason it gave.
        QVERIFY2(ui->InfoMessages[0].startsWith(QStringLiteral("The memo could not be printed as the printer ") +
                                                queue + QStringLiteral(" did not take it")),
                 qPrintable(ui->InfoMessages[0]));
        // Still one job: the refused memo was not added.
        QCOMPARE(JobTitles(queue), QStringList{"Order 4471"});
    }

    void shownTwicePrintsOnce() {
        FakeUserInterfaceScope ui;
        PdfPrinters printers;
        frmStatusMessage window;
        window.AddPrintJob("Once", "Text", false, "Alice Smith", "Clerk One", QString());
        window.exec();
        // Shows the window again after exec and waits 50 ms, giving any start-up work a chance to
        // run; no second file may appear.
        window.show();
        window.activateWindow();
        QTest::qWait(50);
        QCOMPARE(printers.Files.size(), 1);
        QCOMPARE(window.PrintedJobs(), 1);
    }
};

QTEST_MAIN(tst_Printing)
#include "tst_printing.moc"
