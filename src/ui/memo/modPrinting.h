#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class QTextDocument;

// Where printed memos go. The program's factory gives the default printer; tests give a file per
// job, or a printer that refuses.
namespace modPrinting {

// One print job on its way: the device the memo is painted on, then the hand-over of what was painted.
class clsPrintJob {
public:
    virtual ~clsPrintJob();
    virtual QPrinter& Printer() = 0;
    // Hands the painted document to the printer as a job named sJobName, which the printer's queue
    // shows. False, with sWhyNot, when the printer did not take it.
    virtual bool Submit(const QString& sJobName, QString& sWhyNot) = 0;
};

// A job whose printer writes its output itself, such as a PDF file: once painted, it is printed.
std::unique_ptr<clsPrintJob> PaintedJob(std::unique_ptr<QPrinter> printer);

// A job for the print queue sPrinterName, sent through the print system once painted; the print
// system's answer tells whether the queue took it. Nothing, with sWhyNot, when no such queue exists.
std::unique_ptr<clsPrintJob> QueueJob(const QString& sPrinterName, QString& sWhyNot);

// Each call serves one job, printed as one document; nothing, with sWhyNot saying why, when there
// is nowhere to print.
using PrinterFactory = std::function<std::unique_ptr<clsPrintJob>(QString& sWhyNot)>;
// Returns the factory it replaces; an empty one brings back the default printer.
PrinterFactory SetPrinterFactory(PrinterFactory factory);
// A job for the printer the factory gives now.
std::unique_ptr<clsPrintJob> NewJob(QString& sWhyNot);

// Where each page of a document laid out in one long column begins, for pages dPageHeight high: a
// line that does not fit whole at the foot of a page begins the next one, so no line is split
// between two pages (and printed on both). A line taller than a page is printed, cut, on the page
// it begins on.
std::vector<double> PageTops(const QTextDocument& document, double dPageHeight);
// Draws the lines of the document that begin at dTop or below it and above dBottom, in the
// document's coordinates; each line of a page once, and nothing of the lines around it.
void DrawLines(QPainter& painter, const QTextDocument& document, double dTop, double dBottom);

} // namespace modPrinting
