/*
 * Builds a scratch memo store once per process: a fresh temporary directory holding one user
 * directory, a clock frozen an hour ahead and an error presenter that throws FuzzFatal.
 * WriteUserFile then drops input into that user's directory, so SetUpFuzzStore must run first.
 */
#include "FuzzSupport.h"

#include "common/modErrorHandling.h"
#include "startup/StartupGlobals.h"
#include "startup/clsApp.h"
#include "store/Clock.h"

#include <QDir>
#include <QFile>
#include <cstdlib>

namespace {
QString gsFuzzRoot;
}

void SetUpFuzzStore(const QString& sUserID) {
    // Later calls return at once, keeping the first call's user ID.
    if (!gsFuzzRoot.isEmpty())
        return;
    char pattern[] = "/tmp/kvfuzz-XXXXXX";
    if (!::mkdtemp(pattern))
        std::abort();
    gsFuzzRoot = QString::fromLocal8Bit(pattern) + '/';
    QDir().mkpath(gsFuzzRoot + QStringLiteral("KvNtO-") + sUserID);
    gobjApp = std::make_unique<clsApp>();
    gobjApp->SetMemoStorageDirectory(gsFuzzRoot);
    gsUserID = sUserID;
    const QDateTime ahead = QDateTime::currentDateTime().addSecs(3600);
    modClock::SetNow([ahead] { return ahead; });
    modErrorHandling::SetErrorPresenter([](long number, const QString&, const QString& message) {
        throw FuzzFatal{number, message};
    });
}

void WriteUserFile(const QString& sRelative, const uint8_t* data, size_t size) {
    QFile file(gsFuzzRoot + QStringLiteral("KvNtO-") + gsUserID + '/' + sRelative);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
}
