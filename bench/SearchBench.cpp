/*
 * Times the span from the query's last key press to the first result painted in the offscreen main
 * window's search window. It compares this against listing the same folders and reading as many
 * files as the search read before its first match. A search run ahead of time with clsMemoSearch
 * gives that file count. The rounds then share the window, its word box and its result list, and
 * typeAllButTheLast restores the one-letter-short query after each timed round.
 */
#include "SearchBench.h"

#include "Floor.h"
#include "MemoListBench.h"
#include "StoreGenerator.h"

#include "model/ModelGlobals.h"
#include "model/clsFolders.h"
#include "model/clsMemoSearch.h"
#include "model/clsUsers.h"
#include "startup/Settings.h"
#include "startup/StartupGlobals.h"
#include "store/clsData.h"
#include "ui/find/frmFind.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>

namespace modSearchBench {
namespace {

[[noreturn]] void Fail(const char* sWhat) {
    std::fprintf(stderr, "kvbench: %s\n", sWhat);
    std::exit(2);
}

void Key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& sText = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, sText);
    // Both events go through sendEvent, so they are handled before Key returns.
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, sText);
    QApplication::sendEvent(target, &release);
}

// Runs the event loop until the search window has finished its search.
void Finish(const frmFind& find) {
    while (find.Searching())
        QCoreApplication::processEvents();
    // One more pass after the search ends lets what its end left queued be handled.
    QCoreApplication::processEvents();
}

} // namespace

modBench::Medians FirstResult(const QString& sRoot, const QString& sUserID, int iRuns) {
    const modMemoListBench::clsOffscreenApplication app;

    modMemoListBench::SignIn(sRoot, sUserID);

    modBench::Medians medians;
    {
        frmMain window;
        window.SetUpForm();
        window.show();
        QCoreApplication::processEvents();
        Key(&window, Qt::Key_F, Qt::ControlModifier);
        auto* find = window.findChild<frmFind*>(QStringLiteral("frmFind"));
        if (!find)
            Fail("Ctrl+F opened no search window");
        auto* words = find->findChild<QLineEdit*>(QStringLiteral("txtWords"));
        auto* results = find->findChild<QTreeWidget*>(QStringLiteral("lvResults"));
        const QString query = modStoreGenerator::kSearchQuery;

        // The floor reads as far as the search reads before its first match.
        const std::vector<SearchFolder> folders = clsMemoSearch::Folders(*gobjFolders);
        std::vector<std::string> dirs;
        for (const SearchFolder& folder : folders)
            dirs.push_back(
                QDir::toNativeSeparators(clsData::FolderDirectory(sUserID, folder.Name, folder.OrderNo)).toStdString());
        size_t filesToFirst = 0;
        {
            clsMemoSearch search(query, QLocale::system(), clsMemoSearch::Accounts(*gobjUsers), folders);
            std::vector<SearchHit> hits;
            // Uses a zero time slice per Step, repeated until the first hit or until Step reports
            // the search over.
            while (hits.empty() && search.Step(std::chrono::nanoseconds(0), hits)) {
            }
            if (hits.empty())
                Fail("the query finds nothing");
            // The number of files read up to the first hit is how many files the floor reads.
            filesToFirst = static_cast<size_t>(search.FilesRead());
        }
        std::printf("# search first result: \"%s\" matches first at the %zu. of the files read\n", qPrintable(query),
                    filesToFirst);

        // Each round starts with all but the query's last letter typed and searched.
        auto typeAllButTheLast = [&] {
            words->setText(query.chopped(1));
            Finish(*find);
        };
        typeAllButTheLast();
        const QChar last = query.back();
        medians = modBench::Compare(
            iRuns, false,
            [&] {
                // Qt's letter key codes equal the uppercase character codes, so a last letter 'e'
                // is sent as Qt::Key_E with the text "e".
                Key(words, Qt::Key(last.toUpper().unicode()), Qt::NoModifier, QString(last));
                while (results->topLevelItemCount() == 0) {
                    // A search that ends with no row stops the benchmark instead of spinning.
                    if (!find->Searching())
                        Fail("the search window found nothing");
                    QCoreApplication::processEvents();
                }
                // Painted synchronously, so the paint of the first row falls inside the timing.
                results->viewport()->repaint();
            },
            [&] { modFloor::ListAllReadFirst(dirs, filesToFirst); }, typeAllButTheLast);
        // The reset after the last timed round must leave the query one letter short.
        if (words->text() != query.chopped(1))
            Fail("the words were not typed");
    }
    modModel::ResetState();
    return medians;
}

} // namespace modSearchBench
