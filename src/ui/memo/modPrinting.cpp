#include "ui/memo/modPrinting.h"

#include "ui/dialogs/modWindows.h"

#include <QDir>
#include <QLibrary>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cups/cups.h>

namespace modPrinting {
namespace {

// The print system's library, loaded when a memo is first handed to a queue: linked to the program,
// it would load its network and security libraries at every start.
struct PrintSystem {
    decltype(&cupsPrintFile) PrintFile = nullptr;
    decltype(&cupsLastErrorString) LastErrorString = nullptr;
};

const PrintSystem& LoadedPrintSystem() {
    static const PrintSystem calls = [] {
        PrintSystem loaded;
        QLibrary library(QStringLiteral("cups"), 2);
        if (library.load()) {
            loaded.PrintFile = reinterpret_cast<decltype(&cupsPrintFile)>(library.resolve("cupsPrintFile"));
            loaded.LastErrorString =
                reinterpret_cast<decltype(&cupsLastErrorString)>(library.resolve("cupsLastErrorString"));
        }
        return loaded;
    }();
    return calls;
}

class clsPaintedJob final : public clsPrintJob {
public:
    explicit clsPaintedJob(std::unique_ptr<QPrinter> printer) : mPrinter(std::move(printer)) {}
    QPrinter& Printer() override { return *mPrinter; }
    bool Submit(const QString&, QString&) override { return true; }

private:
    std::unique_ptr<QPrinter> mPrinter;
};

// The document is painted into a file of its own and then handed to the print system, whose answer
// says whether the queue took it: the print system's own engine does not tell when a queue refuses.
class clsQueueJob final : public clsPrintJob {
public:
    clsQueueJob(const QPrinterInfo& info, std::unique_ptr<QTemporaryFile> file)
        : msPrinterName(info.printerName()), mFile(std::move(file)),
          mPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
        mPrinter->setOutputFormat(QPrinter::PdfFormat);
        mPrinter->setOutputFileName(mFile->fileName());
        if (info.defaultPageSize().isValid())
            mPrinter->setPageSize(info.defaultPageSize());
    }
    QPrinter& Printer() override { return *mPrinter; }

    bool Submit(const QString& sJobName, QString& sWhyNot) override {
        const PrintSystem& cups = LoadedPrintSystem();
        if (!cups.PrintFile || !cups.LastErrorString) {
            sWhyNot = QStringLiteral("the print system could not be loaded");
            return false;
        }
        const int job =
            cups.PrintFile(msPrinterName.toLocal8Bit().constData(), QFile::encodeName(mFile->fileName()).constData(),
                           JobTitle(sJobName).constData(), 0, nullptr);
        if (job > 0)
            return true;
        const QString reason = QString::fromUtf8(cups.LastErrorString()).trimmed();
        sWhyNot = QStringLiteral("the printer ") + msPrinterName + QStringLiteral(" did not take it") +
                  (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + ')');
        return false;
    }

private:
    // The queue shows the memo's subject. A job name is at most 255 bytes of UTF-8 without control
    // characters, or the print system refuses the job for its name.
    static QByteArray JobTitle(const QString& sJobName) {
        QString name = sJobName.simplified();
        for (QChar& c : name)
            if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
                c = ' ';
        if (name.isEmpty())
            name = modWindows::Caption(QStringLiteral("Memo"));
        QByteArray title = name.toUtf8();
        while (title.size() > 255) {
            name.chop(1);
            title = name.toUtf8();
        }
        return title;
    }

    QString msPrinterName;
    std::unique_ptr<QTemporaryFile> mFile;
    std::unique_ptr<QPrinter> mPrinter;
};

std::unique_ptr<clsPrintJob> DefaultPrinter(QString& sWhyNot) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        sWhyNot = QStringLiteral("there is no default printer");
        return nullptr;
    }
    return QueueJob(info.printerName(), sWhyNot);
}

PrinterFactory gFactory = DefaultPrinter;

} // namespace

clsPrintJob::~clsPrintJob() = default;

std::unique_ptr<clsPrintJob> PaintedJob(std::unique_ptr<QPrinter> printer) {
    return std::make_unique<clsPaintedJob>(std::move(printer));
}

std::unique_ptr<clsPrintJob> QueueJob(const QString& sPrinterName, QString& sWhyNot) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(sPrinterName);
    if (info.isNull()) {
        sWhyNot = QStringLiteral("the printer ") + sPrinterName + QStringLiteral(" cannot be found");
        return nullptr;
    }
    // Readable by the user alone, and gone with the job.
    auto file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("kelvanote-print-XXXXXX.pdf")));
    if (!file->open()) {
        sWhyNot = QStringLiteral("no file could be made for the print job in ") + QDir::tempPath();
        return nullptr;
    }
    file->close();
    return std::make_unique<clsQueueJob>(info, std::move(file));
}

PrinterFactory SetPrinterFactory(PrinterFactory factory) {
    PrinterFactory before = gFactory;
    gFactory = factory ? std::move(factory) : DefaultPrinter;
    return before;
}

std::unique_ptr<clsPrintJob> NewJob(QString& sWhyNot) {
    return gFactory(sWhyNot);
}

std::vector<double> PageTops(const QTextDocument& document, double dPageHeight) {
    std::vector<double> tops{0};
    // Laid out to the end first: the layout is made as it is asked for.
    document.size();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const double top = layout->position().y() + line.y();
            while (top + line.height() > tops.back() + dPageHeight)
                tops.push_back(top > tops.back() ? top : tops.back() + dPageHeight);
        }
    }
    return tops;
}

void DrawLines(QPainter& painter, const QTextDocument& document, double dTop, double dBottom) {
    // Not the layout's own drawing: it draws the line above its clip as well, which a printer keeps
    // as text even where the clip hides it.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const double top = layout->position().y() + line.y();
            if (top >= dTop && top < dBottom)
                line.draw(&painter, layout->position());
        }
    }
}

} // namespace modPrinting
