/*
 * Times the main window's announcement of a memo delivered into the receiving user's new-memos
 * folder against a QFileSystemWatcher's notice of the same directory change. An application-wide
 * event filter closes each new-memo box and raises a shared done flag when an announcement is
 * awaited, and the watcher's handler raises the same flag when a change is awaited. Both read the
 * mode through pointers or captures of locals in DeliveryToAnnouncement, which must outlive them.
 */
#include "AnnounceBench.h"
#include "MemoListBench.h"
#include "StoreGenerator.h"

#include "model/ModelGlobals.h"
#include "model/clsUsers.h"
#include "startup/Settings.h"
#include "startup/StartupGlobals.h"
#include "store/DefaultFolders.h"
#include "store/clsData.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace modAnnounceBench {
namespace {

[[noreturn]] void Fail(const char* sWhat) {
    std::fprintf(stderr, "kvbench: %s\n", sWhat);
    std::exit(2);
}

enum class Waiting { Nothing, Announcement, Change };

// Notes the new-memo box as it shows and closes it, as a user pressing OK would.
class BoxCloser : public QObject {
public:
    Waiting* Mode = nullptr;
    bool* Done = nullptr;

protected:
    // Every shown "msgNewMemos" box is closed, but it counts only while an announcement is
    // awaited; accepting on the next loop turn lets the show finish first, and returning false
    // lets the event go on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("msgNewMemos")) {
            if (*Mode == Waiting::Announcement)
                *Done = true;
            auto* box = static_cast<QMessageBox*>(watched);
            QTimer::singleShot(0, box, &QMessageBox::accept);
        }
        return false;
    }
};

void WaitFor(const bool& bDone) {
    QElapsedTimer waited;
    waited.start();
    // Gives up with status 2 after 10 seconds, waiting at most 50 ms for events per pass.
    while (!bDone) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (waited.elapsed() > 10000)
            Fail("no announcement within 10 seconds");
    }
}

// Lets the check that a delivery started run to its end, outside the timing.
void Settle() {
    QElapsedTimer waited;
    waited.start();
    // A full second, however idle, so a late box or watcher signal lands before the next timed
    // round.
    while (waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

} // namespace

modBench::Medians DeliveryToAnnouncement(const QString& sDir, int iRuns) {
    const modMemoListBench::clsOffscreenApplication app;

    const QString root = sDir + QStringLiteral("announce/");
    // The store is generated only when its directory is new, so later runs reuse the same store.
    if (!QDir(root).exists()) {
        QDir().mkpath(root);
        modStoreGenerator::GenerateMemoStore(root, {}, 50);
    }
    modStoreGenerator::UseStore(root);
    modStartUp::BuildIntervalLists();
    modCommon::GetOptionSettings();
    gbMailNotification = true;
    geAnnounceNewMemos = modCommon::AnnounceWith::MessageBox;
    gsUserID = modStoreGenerator::kNewMemosUser;
    gobjUsers = std::make_unique<clsUsers>();
    gobjUsers->GetUsers();
    gobjUser = gobjUsers->Item(gsUserID);
    if (!gobjUser)
        Fail("the receiving account is missing");

    Waiting mode = Waiting::Nothing;
    bool done = false;
    BoxCloser closer;
    closer.Mode = &mode;
    closer.Done = &done;
    qApp->installEventFilter(&closer);

    frmMain window;
    window.SetUpForm();
    window.show();
    Settle();

    QFileSystemWatcher floorWatch({clsData::FolderDirectory(gsUserID, kNewMemosFolder, 0)});
    QObject::connect(&floorWatch, &QFileSystemWatcher::directoryChanged, [&] {
        if (mode == Waiting::Change)
            done = true;
    });

    // A fixed seed delivers the same memos on every run.
    std::mt19937 rng(26);
    const auto deliverAndWait = [&](Waiting eFor) {
        mode = eFor;
        done = false;
        modStoreGenerator::DeliverNewMemos(1, rng);
        WaitFor(done);
        // Back to Nothing, so the other side's later signal from the same delivery cannot end a
        // following wait.
        mode = Waiting::Nothing;
    };
    return modBench::Compare(
        iRuns, false, [&] { deliverAndWait(Waiting::Announcement); }, [&] { deliverAndWait(Waiting::Change); }, Settle,
        Settle);
}

} // namespace modAnnounceBench
