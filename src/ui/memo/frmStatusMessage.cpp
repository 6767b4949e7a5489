/*
 * Prints the memos queued with AddPrintJob while showing progress, as a modal window with Cancel.
 * Once shown, the window starts StartPrinting on the event loop a single time. For each job,
 * BuildPage writes a fresh text document and PrintRTF lays it out for the default printer, paints
 * it page by page and submits the job. Cancel only sets a flag, which is checked between steps.
 * The window refuses to close until Finish marks it finished and accepts it.
 */
#include "ui/memo/frmStatusMessage.h"

#include "common/TextRules.h"
#include "startup/clsUserInterface.h"
#include "ui/dialogs/modWindows.h"
#include "ui/memo/modMemoWindows.h"

#include <QAbstractTextDocumentLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

using modWindows::TwipsToPixels;

frmStatusMessage::frmStatusMessage(QWidget* parent)
    : QDialog(parent), lblStatus(modWindows::DataLabel(this, QStringLiteral("lblStatus"))),
      cmdCancel(modWindows::Button(this, QStringLiteral("cmdCancel"), tr("&Cancel"))),
      rtfMemo(std::make_unique<QTextDocument>()) {
    setObjectName(QStringLiteral("frmStatusMessage"));
    setWindowTitle(modWindows::Caption(QStringLiteral("Printing Memo")));
    // A fixed window without a control box: only Cancel stops it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    lblStatus->setText(tr("Starting Printing . . ."));
    lblStatus->setMinimumWidth(TwipsToPixels(4800));
    lblStatus->setAlignment(Qt::AlignCenter);
    cmdCancel->setMinimumWidth(TwipsToPixels(1200));
    connect(cmdCancel, &QPushButton::clicked, this, &frmStatusMessage::cmdCancel_Click);

    QVBoxLayout* layout = modWindows::WindowLayout(this, 240);
    layout->addWidget(lblStatus);
    layout->addWidget(cmdCancel, 0, Qt::AlignHCenter);
}

frmStatusMessage::~frmStatusMessage() = default;

void frmStatusMessage::AddPrintJob(const QString& sSubject, const QString& sContent, bool bCritical,
                                   const QString& sFrom, const QString& sTo, const QString& sMemoDate) {
    // Jobs must be added before exec(), since printing starts when the window is first shown.
    mJobs.append(PrintJob{sSubject, sContent, bCritical, sFrom, sTo, sMemoDate});
}

void frmStatusMessage::cmdCancel_Click() {
    // Only a flag is set: StartPrinting sees it at its next check, so a page being painted is
    // finished first.
    mbCancelPressed = true;
    lblStatus->setText(tr("Cancelling..."));
}

// While printing, Esc acts as Cancel instead of closing the window.
void frmStatusMessage::reject() {
    if (mbFinished)
        QDialog::reject();
    else
        cmdCancel_Click();
}

void frmStatusMessage::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    modWindows::CenterOnScreen(this);
    // Printing starts once the window is up; shown or activated again, it does not print twice.
    if (!mbStarted) {
        mbStarted = true;
        // A zero-delay timer lets the window paint before the printing loop takes over.
        QTimer::singleShot(0, this, &frmStatusMessage::StartPrinting);
    }
}

void frmStatusMessage::closeEvent(QCloseEvent* event) {
    if (mbFinished)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void frmStatusMessage::StartPrinting() {
    const qsizetype count = mJobs.size();
    // Each job is checked for cancel three times: before its page is built, before it is printed
    // and after it prints. With three jobs, the second shows "Printing Memo 2 of 3".
    for (qsizetype i = 0; i < count; ++i) {
        lblStatus->setText(count == 1 ? tr("Printing Memo to Default Printer")
                                      : tr("Printing Memo %1 of %2 to Default Printer").arg(i + 1).arg(count));
        // Processing events repaints the label and lets a Cancel click set the flag.
        QCoreApplication::processEvents();
        if (mbCancelPressed)
            break;
        BuildPage(mJobs[i]);
        msJobName = mJobs[i].sSubject;
        QCoreApplication::processEvents();
        if (mbCancelPressed)
            break;
        QString whyNot;
        if (!PrintRTF(*rtfMemo, kMarginTwips, kMarginTwips, kMarginTwips, kMarginTwips, whyNot)) {
            // Nothing is lost by a failed print: the user is told and the program goes on.
            const QString which = count == 1
                                      ? QStringLiteral("The memo could not be printed")
                                      : QStringLiteral("Memo %1 of %2 could not be printed").arg(i + 1).arg(count);
            // If the first of three jobs fails, the user sees "Memo 1 of 3 could not be printed as
            // " and the reason, followed by ", and the memos after it were not printed either".
            const QString rest =
                i + 1 < count ? QStringLiteral(", and the memos after it were not printed either") : QString();
            modCommon::ShowInfoMessage(which + QStringLiteral(" as ") + whyNot + rest);
            break;
        }
        ++miPrintedJobs;
        QCoreApplication::processEvents();
        if (mbCancelPressed)
            break;
    }
    // Every path ends here, including an empty queue: with no jobs the loop never runs and the
    // window closes at once.
    Finish();
}

void frmStatusMessage::Finish() {
    // The flag is set before accept(), so reject() and closeEvent let the window close.
    mbFinished = true;
    accept();
}

void frmStatusMessage::BuildPage(const PrintJob& job) {
    // A fresh buffer: the last one was laid out for a printer that is gone.
    rtfMemo = std::make_unique<QTextDocument>();
    QTextCursor cursor(rtfMemo.get());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    const QTextCharFormat regular;
    // Each line has a bold label and a regular value, then a new paragraph; the call with both
    // empty at the end leaves a blank line between the header and the text.
    const auto line = [&](const QString& sLabel, const QString& sValue) {
        cursor.insertText(sLabel, bold);
        cursor.insertText(sValue, regular);
        cursor.insertBlock(QTextBlockFormat(), regular);
    };
    line(QStringLiteral("Subject: "), job.sSubject);
    line(QStringLiteral("From: "), job.sFrom);
    line(QStringLiteral("To: "), job.sTo);
    // A memo without a date gets no Date Sent line.
    if (!job.sMemoDate.isEmpty())
        line(QStringLiteral("Date Sent: "), modMemoWindows::LongMemoDate(job.sMemoDate, false));
    if (job.bCritical)
        line(QStringLiteral("CRITICAL"), QString());
    line(QString(), QString());
    // Values go in as text runs, never as markup; a line break of the text starts a new paragraph.
    cursor.insertText(modText::ToDisplayLineBreaks(job.sContent), regular);
}

bool frmStatusMessage::PrintRTF(QTextDocument& rtf, qint32 lLeftMarginWidth, qint32 lTopMarginHeight,
                                qint32 lRightMarginWidth, qint32 lBottomMarginHeight, QString& sWhyNot) {
    const std::unique_ptr<modPrinting::clsPrintJob> job = modPrinting::NewJob(sWhyNot);
    if (!job) {
        // A missing job with no reason given is reported as having no default printer.
        if (sWhyNot.isEmpty())
            sWhyNot = QStringLiteral("there is no default printer");
        return false;
    }
    QPrinter* printer = &job->Printer();
    // Measured from the paper's edges, so the margins are exact whatever the printer cannot reach.
    printer->setFullPage(true);
    printer->setDocName(msJobName.isEmpty() ? modWindows::Caption(QStringLiteral("Memo")) : msJobName);
    // The margins are given in twips, 1440 to the inch: at 600 dpi a twip is 600 / 1440 ≈ 0.42
    // dots, so a 1440-twip margin is 600 dots.
    const double dotsPerTwip = printer->resolution() / 1440.0;
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    const QRectF area(lLeftMarginWidth * dotsPerTwip, lTopMarginHeight * dotsPerTwip,
                      paper.width() - (lLeftMarginWidth + lRightMarginWidth) * dotsPerTwip,
                      paper.height() - (lTopMarginHeight + lBottomMarginHeight) * dotsPerTwip);
    if (area.width() <= 0 || area.height() <= 0) {
        sWhyNot = QStringLiteral("its paper is too small for the margins");
        return false;
    }

    // Layout is measured on the printer, so line breaks match the printed page; every exit after
    // this resets the paint device to null.
    rtf.documentLayout()->setPaintDevice(printer);
    rtf.setDocumentMargin(0);
    QFont font = rtf.defaultFont();
    font.setPointSize(10);
    rtf.setDefaultFont(font);
    QTextOption wrap = rtf.defaultTextOption();
    // A word longer than the line is broken rather than run past the right margin.
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    rtf.setDefaultTextOption(wrap);
    // One long column, cut into pages below: the layout's own pages would let a line straddle a cut.
    rtf.setTextWidth(area.width());

    QPainter painter;
    if (!painter.begin(printer)) {
        rtf.documentLayout()->setPaintDevice(nullptr);
        sWhyNot = QStringLiteral("the printer could not be started");
        return false;
    }
    // PageTops gives each page's top in document coordinates. For each page the painter is shifted
    // so that top lands at the print area's top and clipped to that page's slice. With tops {0,
    // 4980}, page 0 draws 0 to 4980, and page 1 draws from 4980 to 4980 plus one area height.
    const std::vector<double> tops = modPrinting::PageTops(rtf, area.height());
    for (size_t page = 0; page < tops.size(); ++page) {
        // When the printer cannot start another page, the loop stops; the state check after end()
        // reports the failure.
        if (page > 0 && !printer->newPage())
            break;
        const double bottom = page + 1 < tops.size() ? tops[page + 1] : tops[page] + area.height();
        painter.save();
        painter.translate(area.left(), area.top() - tops[page]);
        painter.setClipRect(QRectF(0, tops[page], area.width(), bottom - tops[page]));
        modPrinting::DrawLines(painter, rtf, tops[page], bottom);
        painter.restore();
    }
    // The painter is ended before the printer's state is read, since ending finishes the painting.
    const bool ended = painter.end();
    rtf.documentLayout()->setPaintDevice(nullptr);
    if (!ended || printer->printerState() == QPrinter::Error || printer->printerState() == QPrinter::Aborted) {
        sWhyNot = QStringLiteral("the printer reported an error");
        return false;
    }
    // Painted whole is not printed yet: the printer may still refuse the job.
    return job->Submit(printer->docName(), sWhyNot);
}
