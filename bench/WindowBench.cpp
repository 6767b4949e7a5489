// The main window's rows, apart from kvbench so the widgets never weigh on its memory rows:
//   kvbench-window DIR [--quick] [--only fill|waits|program|search|announce]
// DIR is the scratch directory that "kvbench generate" filled. Prints table rows.
#include "AnnounceBench.h"
#include "BenchTools.h"
#include "MemoListBench.h"
#include "SearchBench.h"
#include "StoreGenerator.h"
#include "WindowWaitBench.h"

#include "startup/Memory.h"
#include "startup/clsApp.h"
#include "store/DefaultFolders.h"
#include "store/clsData.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <filesystem>

using namespace modBench;
using modStoreGenerator::kListedMemos;

namespace {

std::string Local(const QString& sPath) {
    return QFile::encodeName(sPath).toStdString();
}

void MeasureFillMemoList(const QString& sDir, int iRuns) {
    const Medians m = modMemoListBench::FillMemoList(modStoreGenerator::MemoStore(sDir),
                                                     modStoreGenerator::ReaderID(kListedMemos), kListedMemos, iRuns);
    PrintRow("fill memo list " + std::to_string(kListedMemos), FormatMs(m.Ours), FormatMs(m.Floor), m.Ours / m.Floor);
}

// The search window's first result after the last key of a query, in the largest store.
void MeasureFirstResult(const QString& sDir, int iRuns) {
    const int memos = 20000;
    const Medians m =
        modSearchBench::FirstResult(modStoreGenerator::MemoStore(sDir), modStoreGenerator::ReaderID(memos), iRuns);
    PrintRow("search first result", FormatMs(m.Ours), FormatMs(m.Floor), m.Ours / m.Floor);
}

// Whole processes, fork to exit, so loading the libraries counts: the program started on a store
// whose "[New Memos]" holds the memos, until its memo list shows them, against a bare Qt program
// that reads the same files and shows a line for each.
void MeasureProgramStart(const QString& sDir, int iRuns) {
    const QString store = modStoreGenerator::ProgramStore(sDir);
    if (!QDir(store).exists()) {
        std::printf("# start to memo list: left out, the operating system user's name cannot be a user ID\n");
        return;
    }
    const std::filesystem::path here = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    modStoreGenerator::UseStore(store);
    const std::string folder = Local(clsData::FolderDirectory(clsApp().GetSystemUserID(), kNewMemosFolder, 0));
    const std::string log = Local(sDir) + "program.log";
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("KVBENCH_ROWS", std::to_string(kListedMemos).c_str(), 1);
    const Medians m = Compare(
        iRuns, false,
        [&] {
            RunToExit({(here / "kvbench-program").string(), Local(store)}, log);
        },
        [&] {
            RunToExit({(here / "kvbench-barelist").string(), folder}, log);
        },
        [] {});
    PrintRow("start to memo list " + std::to_string(kListedMemos), FormatMs(m.Ours), FormatMs(m.Floor),
             m.Ours / m.Floor);
}

// Where users wait in the window, on the folder of kListedMemos memos.
void MeasureWindowWaits(const QString& sDir, int iRuns) {
    const modWindowWaitBench::Rows rows = modWindowWaitBench::Measure(
        modStoreGenerator::MemoStore(sDir), modStoreGenerator::ReaderID(kListedMemos), kListedMemos, iRuns);
    const std::string n = std::to_string(kListedMemos);
    PrintRow("sort memo list " + n + " by header click", FormatMs(rows.SortByHeader.Ours),
             FormatMs(rows.SortByHeader.Floor), rows.SortByHeader.Ours / rows.SortByHeader.Floor);
    PrintRow("switch to folder " + n, FormatMs(rows.SwitchFolder.Ours), FormatMs(rows.SwitchFolder.Floor),
             rows.SwitchFolder.Ours / rows.SwitchFolder.Floor);
    PrintRow("open memo from list " + n, FormatMs(rows.OpenMemo.Ours), FormatMs(rows.OpenMemo.Floor),
             rows.OpenMemo.Ours / rows.OpenMemo.Floor);
}

} // namespace

int main(int argc, char** argv) {
    // Our side holds memory as the program does.
    modMemory::KeepFreedMemoryUntilIdle();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    QString dir = args.value(0);
    if (dir.isEmpty() || !QDir::isAbsolutePath(dir)) {
        std::fprintf(stderr, "usage: kvbench-window DIR [--quick] [--only fill|waits|program|search|announce]\n");
        return 2;
    }
    if (!dir.endsWith('/'))
        dir += '/';
    UseScratchSettings(Local(dir));
    InstallQuietUserInterface();
    const int iRuns = args.contains(QStringLiteral("--quick")) ? 5 : 15;
    const qsizetype at = args.indexOf(QStringLiteral("--only"));
    const QString only = at > 0 ? args.value(at + 1) : QString();
    if (only.isEmpty() || only == QLatin1String("fill"))
        MeasureFillMemoList(dir, iRuns);
    if (only.isEmpty() || only == QLatin1String("waits"))
        MeasureWindowWaits(dir, iRuns);
    if (only.isEmpty() || only == QLatin1String("program"))
        MeasureProgramStart(dir, iRuns);
    if (only.isEmpty() || only == QLatin1String("search"))
        MeasureFirstResult(dir, iRuns);
    if (only.isEmpty() || only == QLatin1String("announce")) {
        const Medians m = modAnnounceBench::DeliveryToAnnouncement(dir, iRuns);
        PrintRow("delivery to announcement, local store", FormatMs(m.Ours), FormatMs(m.Floor), m.Ours / m.Floor);
    }
    return 0;
}
