#pragma once

#include "model/ModelGlobals.h"
#include "model/clsUsers.h"
#include "startup/StartupGlobals.h"
#include "startup/clsApp.h"
#include "store/Clock.h"
#include "store/StoreContext.h"
#include "store/clsData.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

// A size of a stress test: the default of the CI run, or a larger one from the environment.
inline int StressSize(const char* sVariable, int iDefault) {
    const int value = qEnvironmentVariableIntValue(sVariable);
    return value > 0 ? value : iDefault;
}

// One line of the figures that scripts/stress shows.
template <typename... Args> void Figure(const char* sFormat, Args... args) {
    std::printf("figure: ");
    std::printf(sFormat, args...);
    std::printf("\n");
    std::fflush(stdout);
}

// Points this process at the store as machine iMachine sees it (see KV_STORE_DIRS): on a share
// mounted twice, children on different machines meet only through the share.
inline void UseMachine(const StoreFixture& store, int iMachine) {
    gobjApp->SetMemoStorageDirectory(store.RootOnMachine(iMachine));
}

// Points this process at the store as the server sees it, to look at what the children wrote:
// through a share, a listing may lag behind what the other mount did.
inline void UseCheckView(const StoreFixture& store) {
    gobjApp->SetMemoStorageDirectory(store.CheckRoot());
}

// Exit statuses of a child process.
enum ChildStatus { kChildOk = 0, kChildFatal = 4, kChildFailed = 5 };

// Runs body in a child process that shares nothing with this one afterwards. A fatal error of the
// program ends the child with kChildFatal; a check that failed in body with kChildFailed.
inline pid_t StartChild(const std::function<void()>& body) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child != 0)
        return child;
    try {
        body();
    } catch (const FatalError& e) {
        std::fprintf(stderr, "child %d: %s\n", int(getpid()),
                     qPrintable(QString(e.Message).replace(QStringLiteral("\r\n"), QStringLiteral(" "))));
        _exit(kChildFatal);
    } catch (...) {
        _exit(kChildFailed);
    }
    _exit(kChildOk);
}

inline int WaitForChild(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Memo texts that tell who wrote them and show whether they arrived whole.
inline QString TaggedContent(const QString& sTag, int iPadding) {
    return sTag + QStringLiteral("\r\n") + QString(iPadding, 'x') + QStringLiteral("\r\nend of ") + sTag;
}

inline bool IsWholeTaggedContent(const QString& sContent, QString& sTag) {
    sTag = sContent.section(QStringLiteral("\r\n"), 0, 0);
    return !sTag.isEmpty() && sContent.endsWith(QStringLiteral("\r\nend of ") + sTag);
}

// Reads a memo file of a user whole; false when it does not read as a complete memo.
inline bool ReadWholeMemo(const QString& sUserID, const QString& sFolder, qint32 lOrderNo, const QString& sMemoName,
                          clsData& file) {
    const FatalError e = CatchFatal([&] {
        bool decode = true;
        qint32 noDeferral = -1;
        if (!file.LoadDataFromFile(sMemoName, sUserID, sFolder, lOrderNo, decode, true, noDeferral))
            throw FatalError{0, QString(), QStringLiteral("still being written")};
        for (const char* name : {"Critical", "Draft", "From", "ReadReceipt", "Subject", "To", "Content"})
            file.GetParameter(QLatin1String(name));
    });
    return e.Number == -1;
}

// The memo names of a folder directory of any user, in the store this process is pointed at.
inline QStringList MemoNames(const QString& sUserID, const QString& sFolderDirectory) {
    QStringList names;
    const QDir dir(modStoreContext::MemoStorageDirectory() + QStringLiteral("KvNtO-") + sUserID + '/' +
                   sFolderDirectory);
    for (const QString& file : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (!file.startsWith('.'))
            names << file.chopped(4);
    return names;
}

// The account objects a child process works with, loaded from the store in its own process.
inline void LoadAccounts(const QStringList& userIDs) {
    gobjUsers = std::make_unique<clsUsers>();
    for (const QString& userID : userIDs)
        gobjUsers->Add(userID);
}
