#pragma once

#include "BenchTools.h"

#include <QString>

// From a memo's delivery into a local "[New Memos]" to the main window's announcement of it, with no
// timer tick, against the bare notice of the change (a QFileSystemWatcher on the same directory).
namespace modAnnounceBench {

// Builds a small store of its own under sDir (which ends with "/"), sets the main window up offscreen
// for the receiving user, and delivers one memo per run.
modBench::Medians DeliveryToAnnouncement(const QString& sDir, int iRuns);

} // namespace modAnnounceBench
