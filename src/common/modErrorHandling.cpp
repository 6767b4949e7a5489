/*
 * Reports fatal errors and ends the process, unless the thread has asked to get the stop back as
 * an exception. HandleSystemError turns an errno into a description and passes it to
 * HandleFailure, which stores it in Err() and calls HandleError. HandleError formats the message,
 * shows it through the installed presenter or on stderr, and exits. Under a clsCarryStopsScope
 * each of the three throws a clsCarriedStop instead, which Raise replays later. Under a
 * clsUnreachableScope, an error caused by an unreachable store throws clsStoreUnreachable.
 */
#include "common/modErrorHandling.h"

#include "common/TextRules.h"
#include <QMap>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

// Set just before a fatal message is shown; clsPresenterScope puts back its earlier value.
bool gbReportingError = false;

namespace modErrorHandling {
namespace {

StoreAnswers& Answers() {
    // Holds empty callbacks until SetStoreAnswers runs, which is why each use tests a callback
    // before calling it.
    static StoreAnswers answers;
    return answers;
}

QString StoreDirectory() {
    return Answers().Directory ? Answers().Directory() : QString();
}

ErrorPresenter& Presenter() {
    static ErrorPresenter presenter;
    return presenter;
}

// The string table of the program's own errors.
const QMap<long, QString>& StringTable() {
    static const QMap<long, QString> table{
        {1000, QStringLiteral(
                   "Someone has tampered with the sub-directories of the memo storage directory by adding or renaming "
                   "the following directory manually - if the directory was renamed, it needs to be renamed back to "
                   "its original name - if the directory was added, it needs to be removed - this will need to be "
                   "done before Kelvanote can start: ")},
        {1005, QStringLiteral(
                   "Someone has tampered with the following file by deleting or renaming it - if the file was "
                   "renamed, it needs to be restored back to its original name - if the file was deleted, it needs "
                   "to be restored - this may need to be done before Kelvanote can start: ")},
        {1010, QStringLiteral(
                   "Either the following file is corrupt and needs to be deleted OR Someone has tampered with the "
                   "file - If the file was tampered with, it needs to be restored back to the way it was before it "
                   "was tampered with - this may need to be done before Kelvanote can start (if the file cant be "
                   "restored, it will have to be deleted): ")},
        {1015, QStringLiteral("There was an error in deleting the following file: ")},
        {1020, QStringLiteral("There was an error renaming a directory")},
        {1025, QStringLiteral("Someone has tampered with the Kelvanote directories/files of the current user - this "
                              "will need to be fixed before Kelvanote can start again")},
        {1030, QStringLiteral("The following file was not sent to or is sent by the current user - The file will "
                              "need to be deleted before Kelvanote can continue: ")},
        {1035, QStringLiteral("An incomplete memo was found in the folder and was deleted - Please Restart Kelvanote")},
    };
    return table;
}

// These flags are per thread and are changed only by the scope classes. Each scope saves and
// restores the previous value, so scopes nest and one thread's scope never affects another.
thread_local bool tlCarryStops = false;
thread_local bool tlUnreachableIsNoStop = false;

// Thrown in place of the stop where the store has gone out of reach.
void ThrowIfUnreachable(int iErrno, const QString& sPath) {
    // The exception carries the errno only when that errno itself signals unreachability. When
    // only the store root check found the store gone, it carries 0.
    if (tlUnreachableIsNoStop && IsStoreUnreachable(iErrno))
        throw clsStoreUnreachable{IsUnreachableErrno(iErrno) ? iErrno : 0, sPath};
}

} // namespace

clsUnreachableScope::clsUnreachableScope() : mbBefore(std::exchange(tlUnreachableIsNoStop, true)) {}

clsUnreachableScope::~clsUnreachableScope() {
    tlUnreachableIsNoStop = mbBefore;
}

bool UnreachableIsNoStop() {
    return tlUnreachableIsNoStop;
}

bool IsUnreachableErrno(int iErrno) {
    return iErrno == ENOTCONN || iErrno == EIO || iErrno == ESTALE || iErrno == EHOSTDOWN || iErrno == EHOSTUNREACH ||
           iErrno == ECONNABORTED || iErrno == ECONNRESET || iErrno == ETIMEDOUT || iErrno == ENOMEDIUM;
}

void SetStoreAnswers(const StoreAnswers& answers) {
    Answers() = answers;
}

// An errno that is not itself a network or medium error still counts when a store directory is
// known and the root callback reports it gone. With no directory or callback set, only the errno
// decides.
bool IsStoreUnreachable(int iErrno) {
    if (IsUnreachableErrno(iErrno))
        return true;
    // A share that has gone may leave its mount point behind, empty or missing parts: what looks
    // like a store damaged or a file missing is then only out of reach.
    return !StoreDirectory().isEmpty() && Answers().IsRootReachable && !Answers().IsRootReachable();
}

QString StoreUnreachableMessage() {
    return QStringLiteral("The memo storage directory ") + StoreDirectory() +
           QStringLiteral(" cannot be reached at the moment (the network drive may be disconnected) - nothing has "
                          "been changed; please try again once it can be reached");
}

clsCarryStopsScope::clsCarryStopsScope() : mbBefore(std::exchange(tlCarryStops, true)) {}

clsCarryStopsScope::~clsCarryStopsScope() {
    tlCarryStops = mbBefore;
}

void clsCarriedStop::Raise() const {
    // None of the Handle calls returns, since each either throws or ends the process. Only
    // Kind::Error therefore reaches the HandleError below. Raised again inside a carry scope, the
    // stop is simply thrown once more.
    switch (mKind) {
    case Kind::SystemError:
        HandleSystemError(static_cast<int>(mlNumber), msSource, msText);
    case Kind::Failure:
        HandleFailure(mlNumber, msSource, msText);
    case Kind::Error:
        break;
    }
    HandleError(mlNumber, msSource, mbUseErrDescription, msText);
}

ErrorPresenter SetErrorPresenter(ErrorPresenter presenter) {
    // Returns the presenter it replaces, so a caller can put it back.
    return std::exchange(Presenter(), std::move(presenter));
}

clsPresenterScope::clsPresenterScope(ErrorPresenter presenter)
    : mBefore(SetErrorPresenter(std::move(presenter))), mbReportingBefore(gbReportingError) {}

clsPresenterScope::~clsPresenterScope() {
    // HandleError sets gbReportingError, so the flag is restored together with the presenter.
    SetErrorPresenter(std::move(mBefore));
    gbReportingError = mbReportingBefore;
}

ErrObject& Err() {
    static ErrObject err;
    return err;
}

QString GetErrorText(long lErrorNumber) {
    const auto& table = StringTable();
    auto it = table.find(lErrorNumber);
    // A number missing from the table still yields text, ending with that number: 999 gives the
    // fallback sentence followed by 999.
    if (it != table.end())
        return it.value();
    return QStringLiteral("The following custom error number has been raised which has no text description in the "
                          "resource file: ") +
           QString::number(lErrorNumber);
}

QString IncompleteAccountFileText(const QString& sPath) {
    return QStringLiteral("The following incomplete account file was found and was deleted - Please Restart "
                          "Kelvanote: ") +
           sPath;
}

QString BuildErrorMessage(long lErrorNumber, const QString& sErrorSource, const QString& sDescription) {
    const QString crlf = QStringLiteral("\r\n");
    // The description is quoted and lines end with CR LF. The parts are the header, the quoted
    // description, the source line, the number line and the closing sentence, separated by blank
    // lines where doubled.
    return QStringLiteral("The following error has occurred:") + crlf + crlf + '"' + sDescription + '"' + crlf + crlf +
           QStringLiteral("Error Source: \"") + sErrorSource + '"' + crlf + QStringLiteral("Error Number: ") +
           QString::number(lErrorNumber) + crlf + crlf +
           QStringLiteral("Kelvanote will abort immediately to ensure that no damage is done");
}

void HandleError(long lErrorNumber, const QString& sErrorSource, bool bUseErrDescription, const QString& sExtraText) {
    // Carrying is tested first, so a carried stop leaves gbReportingError, Err() and the output
    // untouched.
    if (tlCarryStops) {
        clsCarriedStop stop;
        stop.mlNumber = lErrorNumber;
        stop.msSource = sErrorSource;
        stop.mbUseErrDescription = bUseErrDescription;
        stop.msText = sExtraText;
        throw stop;
    }
    // With bUseErrDescription, the number left in Err() by HandleFailure decides reachability.
    // Otherwise 0 is passed, and only the store root check can throw. sExtraText travels as the
    // path.
    ThrowIfUnreachable(bUseErrDescription ? int(Err().Number) : 0, sExtraText);
    gbReportingError = true;
    // Paths and names come from the store: shown as the command-line listings show them, so that a
    // crafted name can neither forge a line of the message nor drive a terminal.
    const QString description =
        modText::ForTerminal(bUseErrDescription ? Err().Description : GetErrorText(lErrorNumber) + sExtraText);
    // ForTerminal escapes any CR or LF inside the description, so the only real line breaks are
    // those BuildErrorMessage adds.
    const QString message = BuildErrorMessage(lErrorNumber, sErrorSource, description);
    // A presenter receives CR LF line ends, while stderr gets plain line feeds. std::_Exit then
    // ends the process without running atexit handlers or static destructors.
    if (Presenter())
        Presenter()(lErrorNumber, sErrorSource, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(modText::ToDisplayLineBreaks(message)));
    // Nothing of the program may run after a fatal error has been shown.
    std::_Exit(EXIT_FAILURE);
}

void HandleFailure(long lErrorNumber, const QString& sErrorSource, const QString& sDescription) {
    if (tlCarryStops) {
        clsCarriedStop stop;
        stop.mKind = clsCarriedStop::Kind::Failure;
        stop.mlNumber = lErrorNumber;
        stop.msSource = sErrorSource;
        stop.msText = sDescription;
        throw stop;
    }
    // Filling Err() is what lets HandleError, called with bUseErrDescription true, show this
    // description and test this number for reachability.
    Err().Number = lErrorNumber;
    Err().Description = sDescription;
    HandleError(lErrorNumber, sErrorSource, true, QString());
}

void HandleSystemError(int iErrno, const QString& sErrorSource, const QString& sPath) {
    if (tlCarryStops) {
        clsCarriedStop stop;
        stop.mKind = clsCarriedStop::Kind::SystemError;
        stop.mlNumber = iErrno;
        stop.msSource = sErrorSource;
        stop.msText = sPath;
        throw stop;
    }
    // An errno of 0 is taken as EIO, which is itself an unreachable errno. Under an unreachable
    // scope, a failure without an errno is therefore thrown as the store being out of reach.
    if (iErrno == 0)
        iErrno = EIO;
    ThrowIfUnreachable(iErrno, sPath);
    QString description = QString::fromLocal8Bit(std::strerror(iErrno));
    if (!sPath.isEmpty())
        description += QStringLiteral(": ") + sPath;
    // Advice from the store callbacks is appended only for permission errors, and only when that
    // callback is set.
    if (iErrno == EACCES || iErrno == EPERM)
        description += Answers().RefusalAdvice ? Answers().RefusalAdvice() : QString();
    HandleFailure(iErrno, sErrorSource, description);
}

} // namespace modErrorHandling
