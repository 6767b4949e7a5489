#include "WindowWaitBench.h"

#include "Floor.h"
#include "MemoListBench.h"
#include "StoreGenerator.h"

#include "model/ModelGlobals.h"
#include "model/clsFolder.h"
#include "model/clsFolders.h"
#include "model/clsMemos.h"
#include "model/clsUsers.h"
#include "startup/Settings.h"
#include "startup/StartupGlobals.h"
#include "store/DefaultFolders.h"
#include "store/clsData.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace modWindowWaitBench {
namespace {

using modBench::Clock;

[[noreturn]] void Fail(const char* sWhat) {
    std::fprintf(stderr, "kvbench: %s\n", sWhat);
    std::exit(2);
}

// Ends the wait for a dialog: the time its first paint is done, after which it is closed as a user
// closing it would.
class clsFirstPaint : public QObject {
public:
    std::optional<Clock::time_point> Painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !Painted && !mbClosing) {
            auto* widget = qobject_cast<QWidget*>(watched);
            auto* dialog = widget ? qobject_cast<QDialog*>(widget->window()) : nullptr;
            if (dialog && dialog->isModal()) {
                mbClosing = true;
                // Queued, so that the paint under way is done first.
                QMetaObject::invokeMethod(
                    this,
                    [this, dialog] {
                        Painted = Clock::now();
                        dialog->reject();
                        mbClosing = false;
                    },
                    Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool mbClosing = false;
};

QPoint RowCentre(QAbstractItemView* view, const QModelIndex& index) {
    return view->visualRect(index).center();
}

void ClickHeader(QTreeWidget* list, int iColumn) {
    QHeaderView* header = list->header();
    const QPoint at(header->sectionViewportPosition(iColumn) + header->sectionSize(iColumn) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

void ClickRow(QListWidget* list, int iRow) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowCentre(list, list->model()->index(iRow, 0)));
}

// Times one user action from its input to the end of its first paint (the list repainted at once,
// or the dialog's first paint), ours and the floor in turn, swapping which goes first each round.
// Each side gives the start and the end of what it timed.
using Timed = std::pair<Clock::time_point, Clock::time_point>;
modBench::Medians Alternate(int iRuns, const std::function<Timed()>& ours, const std::function<Timed()>& floor,
                            const std::function<void()>& between) {
    std::vector<double> oursMs;
    std::vector<double> floorMs;
    for (int run = 0; run < iRuns; ++run) {
        for (int side = 0; side < 2; ++side) {
            const bool oursNow = (side == 0) == (run % 2 == 0);
            QCoreApplication::processEvents();
            const auto [start, end] = oursNow ? ours() : floor();
            (oursNow ? oursMs : floorMs).push_back(std::chrono::duration<double, std::milli>(end - start).count());
            between();
        }
    }
    return {modBench::Median(oursMs), modBench::Median(floorMs)};
}

std::string Native(const QString& s) {
    return QFile::encodeName(s).toStdString();
}

QByteArray ReadFile(const std::string& sPath) {
    QByteArray bytes;
    const int fd = ::open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Fail("the floor could not open a memo file");
    char buffer[16384];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

} // namespace

Rows Measure(const QString& sRoot, const QString& sUserID, int iMemos, int iRuns) {
    const modMemoListBench::clsOffscreenApplication app;
    clsFirstPaint firstPaint;
    qApp->installEventFilter(&firstPaint);

    modMemoListBench::SignIn(sRoot, sUserID);
    const std::string folderDir = Native(clsData::FolderDirectory(sUserID, kReadMemosFolder, 0));

    Rows rows;
    {
        frmMain window;
        window.SetUpForm();
        window.show();
        QCoreApplication::processEvents();
        auto* folders = window.findChild<QListWidget*>(QStringLiteral("lstFolders"));
        auto* memos = window.findChild<QTreeWidget*>(QStringLiteral("lvMemos"));
        if (!folders || !memos)
            Fail("the main window's lists are missing");
        auto folderRow = [&](const QString& sName) {
            const QList<QListWidgetItem*> found = folders->findItems(sName, Qt::MatchExactly);
            if (found.isEmpty())
                Fail("a folder is not listed");
            return folders->row(found.first());
        };
        const int readRow = folderRow(kReadMemosFolder);
        const int emptyRow = folderRow(kDraftMemosFolder);

        // The floor: the same folder list and memo list as plain widgets, in a window of the same size.
        QWidget floorWindow;
        floorWindow.resize(window.size());
        auto* floorFolders = new QListWidget(&floorWindow);
        floorFolders->setGeometry(folders->geometry());
        floorFolders->addItems({QStringLiteral("empty"), QStringLiteral("memos")});
        auto* floorList = new QTreeWidget(&floorWindow);
        floorList->setGeometry(memos->geometry());
        floorList->setColumnCount(memos->columnCount());
        floorList->setHeaderItem(memos->headerItem()->clone());
        for (int column = 0; column < memos->columnCount(); ++column) {
            floorList->setColumnHidden(column, memos->isColumnHidden(column));
            floorList->setColumnWidth(column, memos->columnWidth(column));
        }
        floorList->setSortingEnabled(true);
        std::vector<std::string> floorNames;
        // Switching folders: the files listed and read, a row for each, sorted as shown.
        QObject::connect(floorFolders, &QListWidget::currentRowChanged, floorList, [&](int iRow) {
            floorList->clear();
            if (iRow != 1)
                return;
            floorNames.clear();
            modFloor::ReadEveryFile(folderDir, &floorNames);
            QList<QTreeWidgetItem*> items;
            items.reserve(qsizetype(floorNames.size()));
            for (const std::string& file : floorNames)
                items.append(new QTreeWidgetItem(QStringList{QString::fromStdString(file)}));
            floorList->addTopLevelItems(items);
        });
        // Opening a memo: its file read and shown in a dialog of a few labels and a text box.
        QObject::connect(floorList, &QTreeWidget::itemDoubleClicked, floorList, [&](QTreeWidgetItem* item) {
            const QByteArray bytes = ReadFile(folderDir + item->text(0).toStdString());
            QDialog viewer(&floorWindow);
            viewer.setModal(true);
            auto* layout = new QVBoxLayout(&viewer);
            for (const char* caption : {"From:", "To:", "Date:", "Subject:"})
                layout->addWidget(new QLabel(QString::fromLatin1(caption), &viewer));
            auto* text = new QPlainTextEdit(&viewer);
            text->setPlainText(QString::fromLatin1(bytes));
            layout->addWidget(text);
            viewer.resize(640, 480);
            viewer.exec();
        });
        floorWindow.show();

        auto settle = [] { QCoreApplication::processEvents(); };
        auto repainted = [](QTreeWidget* list, Clock::time_point start) {
            list->viewport()->repaint();
            return Timed{start, Clock::now()};
        };

        // Switching to the folder of iMemos memos, from an empty one; its files are read each time.
        ClickRow(folders, emptyRow);
        ClickRow(floorFolders, 0);
        settle();
        rows.SwitchFolder = Alternate(
            iRuns,
            [&] {
                const Clock::time_point start = Clock::now();
                ClickRow(folders, readRow);
                return repainted(memos, start);
            },
            [&] {
                const Clock::time_point start = Clock::now();
                ClickRow(floorFolders, 1);
                return repainted(floorList, start);
            },
            [&] {
                if (memos->topLevelItemCount() == iMemos)
                    ClickRow(folders, emptyRow);
                else if (floorList->topLevelItemCount() == iMemos)
                    ClickRow(floorFolders, 0);
                else
                    Fail("a folder switch did not list every memo");
                settle();
            });

        // Sorting by a header click, the folder shown.
        ClickRow(folders, readRow);
        ClickRow(floorFolders, 1);
        settle();
        if (memos->topLevelItemCount() != iMemos || floorList->topLevelItemCount() != iMemos)
            Fail("the lists do not hold every memo");
        const int sortColumn = 2; // the subject: a text sort on both sides
        rows.SortByHeader = Alternate(
            iRuns,
            [&] {
                const Clock::time_point start = Clock::now();
                ClickHeader(memos, sortColumn);
                return repainted(memos, start);
            },
            [&] {
                const Clock::time_point start = Clock::now();
                ClickHeader(floorList, 0);
                return repainted(floorList, start);
            },
            settle);

        // Opening the memo of the first row until the viewer is painted: a click selects the row
        // (not timed), the double click opens it.
        auto open = [&](QTreeWidget* list) {
            const QPoint at = RowCentre(list, list->indexFromItem(list->topLevelItem(0)));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QCoreApplication::processEvents();
            firstPaint.Painted.reset();
            const Clock::time_point start = Clock::now();
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            if (!firstPaint.Painted)
                Fail("no viewer was painted");
            return Timed{start, *firstPaint.Painted};
        };
        rows.OpenMemo = Alternate(
            iRuns, [&] { return open(memos); }, [&] { return open(floorList); }, settle);
    }
    modModel::ResetState();
    return rows;
}

} // namespace modWindowWaitBench
