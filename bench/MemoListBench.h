#pragma once

#include "BenchTools.h"

#include <QApplication>
#include <QString>

// The main window's fill of its memo list, against a bare QTreeWidget filled with the same texts.
namespace modMemoListBench {

// The application of a window bench, made for one figure: offscreen, so no display is needed.
class clsOffscreenApplication {
public:
    clsOffscreenApplication();

private:
    // Chooses the platform before the application is made.
    struct Platform {
        Platform();
    } mPlatform;
    QApplication mApp;
};

// The settings and accounts of the store at sRoot read, and sUserID signed in, as the window finds
// them after its start.
void SignIn(const QString& sRoot, const QString& sUserID);

// sUserID's "[Read Memos]" in the store at sRoot is read once; then the main window's own fill of
// its memo list (texts, icons, the key hash, one sort) is timed against a bare QTreeWidget given the
// same texts and icons, sorting off, then sorted once. Needs no display: runs offscreen. The
// folder must hold iMemos memos.
modBench::Medians FillMemoList(const QString& sRoot, const QString& sUserID, int iMemos, int iRuns);

} // namespace modMemoListBench
