#include "support/TestSupport.h"

#include "common/modErrorHandling.h"
#include "model/ModelGlobals.h"
#include "startup/StartupGlobals.h"
#include "startup/clsApp.h"
#include "store/Clock.h"
#include "store/Scrambler.h"
#include "store/StoreContext.h"
#include "store/StoreFiles.h"
#include "store/clsData.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

void InstallThrowingPresenter() {
    modErrorHandling::SetErrorPresenter([](long number, const QString& source, const QString& message) {
        throw FatalError{number, source, message};
    });
}

FatalError CatchFatal(const std::function<void()>& f) {
    try {
        f();
    } catch (const FatalError& e) {
        return e;
    }
    return FatalError{-1, {}, {}};
}

QString DescriptionOf(const FatalError& error) {
    static const QRegularExpression quoted(QStringLiteral("\r\n\r\n\"(.*)\"\r\n\r\nError Source"),
                                           QRegularExpression::DotMatchesEverythingOption);
    return quoted.match(error.Message).captured(1);
}

namespace {
void ResetProcessState() {
    modStartUp::ResetState();
    modModel::ResetState();
    modStoreFiles::ForgetIoErrors();
}
} // namespace

ProcessStateScope::ProcessStateScope() {
    ResetProcessState();
}

ProcessStateScope::~ProcessStateScope() {
    ResetProcessState();
}

namespace {
QStringList StoreMounts() {
    return qEnvironmentVariable("KV_STORE_DIRS").split(':', Qt::SkipEmptyParts);
}

QString TemporaryDirTemplate() {
    const QStringList mounts = StoreMounts();
    return (mounts.isEmpty() ? QDir::tempPath() : mounts.first()) + QStringLiteral("/kvstore-XXXXXX");
}

// An SMB share busy with the last test's clearing up answers a new directory with an I/O error for
// a few seconds.
QTemporaryDir MadeStoreDirectory() {
    QTemporaryDir dir(TemporaryDirTemplate());
    for (int attempt = 0; attempt < 50 && !dir.isValid(); ++attempt) {
        QThread::msleep(100);
        dir = QTemporaryDir(TemporaryDirTemplate());
    }
    return dir;
}
} // namespace

StoreFixture::StoreFixture(const QString& sUserID) : mDir(MadeStoreDirectory()) {
    if (!mDir.isValid())
        qFatal("cannot make a store directory from %s: %s", qPrintable(TemporaryDirTemplate()),
               qPrintable(mDir.errorString()));
    InstallThrowingPresenter();
    gobjApp = std::make_unique<clsApp>();
    gobjApp->SetMemoStorageDirectory(Root());
    gsUserID = sUserID;
    PinClock(QDateTime(QDate(1999, 9, 23), QTime(14, 3, 5)));
}

StoreFixture::~StoreFixture() {
    modClock::Reset();
}

QString StoreFixture::Root() const {
    return mDir.path() + '/';
}

QString StoreFixture::RootOnMachine(int iMachine) const {
    const QStringList mounts = StoreMounts();
    if (mounts.isEmpty())
        return Root();
    return mounts[iMachine % mounts.size()] + '/' + QDir(mDir.path()).dirName() + '/';
}

QString StoreFixture::CheckRoot() const {
    const QString served = qEnvironmentVariable("KV_STORE_CHECK_DIR");
    return served.isEmpty() ? Root() : served + '/' + QDir(mDir.path()).dirName() + '/';
}

void StoreFixture::PinClock(const QDateTime& now) {
    modClock::SetNow([now] { return now; });
}

void StoreFixture::MakeDir(const QString& sRelative) const {
    QVERIFY(QDir().mkpath(Root() + sRelative));
}

void StoreFixture::WriteFile(const QString& sRelative, const QByteArray& bytes) const {
    QFile f(Root() + sRelative);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray StoreFixture::ReadFile(const QString& sRelative) const {
    QFile f(Root() + sRelative);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool StoreFixture::Exists(const QString& sRelative) const {
    return QFile::exists(Root() + sRelative);
}

void StoreFixture::SetModified(const QString& sRelative, const QDateTime& when) const {
    QFile f(Root() + sRelative);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

QStringList StoreFixture::List(const QString& sRelative) const {
    QStringList names = QDir(Root() + sRelative).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

void StoreFixture::MakeUser(const QString& sUserID) const {
    for (const char* folder : {"[New Memos]", "[Read Memos]", "[Sent Memos]", "[Draft Memos]", "[Trash]"})
        MakeDir(QStringLiteral("KvNtO-") + sUserID + QStringLiteral("/KvNtO-") + QLatin1String(folder));
}

QString StoreFixture::WriteMemo(const QString& sUserID, const QString& sFolderName, const QString& sContent,
                                const QString& sFrom, const QString& sTo) const {
    clsData data;
    data.AddParameter(QStringLiteral("Critical"), QStringLiteral("False"));
    data.AddParameter(QStringLiteral("Draft"), QStringLiteral("False"));
    data.AddParameter(QStringLiteral("From"), sFrom.isEmpty() ? sUserID : sFrom);
    data.AddParameter(QStringLiteral("ReadReceipt"), QStringLiteral("False"));
    data.AddParameter(QStringLiteral("Subject"), QStringLiteral("Subject"));
    data.AddParameter(QStringLiteral("To"), sTo);
    data.AddParameter(QStringLiteral("Content"), sContent);
    QString name;
    data.SaveDataToFile(name, sUserID, sFolderName);
    return name;
}

QByteArray ParameterFileBytes(const QList<QPair<QByteArray, QByteArray>>& parameters) {
    QByteArray bytes;
    for (const auto& [name, value] : parameters) {
        bytes += modCommon::EnOrDeCode("[ParameterName=" + name + "]") + "\r\n";
        bytes += modCommon::EnOrDeCode("[ParameterLength=" + QByteArray::number(value.size()) + "]") + "\r\n";
        bytes += modCommon::EnOrDeCode(value) + "\r\n";
    }
    return bytes;
}

ShareGoneScope::ShareGoneScope(const StoreFixture& store)
    : msRoot(store.Root()), mAside(QDir(store.Root()).absoluteFilePath(QStringLiteral("../aside-XXXXXX"))) {
    modStoreContext::SetHeldAccounts(true);
    for (const QString& entry : QDir(msRoot).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (!QDir().rename(msRoot + entry, mAside.filePath(entry)))
            qFatal("cannot move %s aside", qPrintable(entry));
}

ShareGoneScope::~ShareGoneScope() {
    for (const QString& entry : QDir(mAside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        QDir().rename(mAside.filePath(entry), msRoot + entry);
}
