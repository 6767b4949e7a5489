#pragma once

#include <QString>
#include <functional>

// The program's one way of dealing with a failure: build the message, show it, end.
namespace modErrorHandling {

// Receives the finished message. The program's presenter shows it and ends the process;
// core tests install one that throws, so a test can assert the exact error.
using ErrorPresenter = std::function<void(long lErrorNumber, const QString& sErrorSource, const QString& sMessage)>;

// Returns the presenter it replaces.
ErrorPresenter SetErrorPresenter(ErrorPresenter presenter);

// Installs a presenter for as long as it lives (the store audit turns each stop into a finding),
// then puts back the one before and the reporting flag as it was.
class clsPresenterScope {
public:
    explicit clsPresenterScope(ErrorPresenter presenter);
    ~clsPresenterScope();
    clsPresenterScope(const clsPresenterScope&) = delete;
    clsPresenterScope& operator=(const clsPresenterScope&) = delete;

private:
    ErrorPresenter mBefore;
    bool mbReportingBefore;
};

// The description of the failure being reported, like the platform's own error object.
struct ErrObject {
    long Number = 0;
    QString Description;
};
ErrObject& Err();

[[noreturn]] void HandleError(long lErrorNumber, const QString& sErrorSource, bool bUseErrDescription,
                              const QString& sExtraText);

// Reports a failed operating-system call: its errno and description, naming the path.
[[noreturn]] void HandleSystemError(int iErrno, const QString& sErrorSource, const QString& sPath);

// Reports a failure described in the program's own words (no errno behind it).
[[noreturn]] void HandleFailure(long lErrorNumber, const QString& sErrorSource, const QString& sDescription);

// A stop met on a worker thread, which must not show anything or touch the error object: it is
// thrown on that thread instead, carried to the thread that asked for the work and raised there
// as it would have been raised on the worker.
class clsCarriedStop {
public:
    [[noreturn]] void Raise() const;

private:
    friend void HandleError(long, const QString&, bool, const QString&);
    friend void HandleSystemError(int, const QString&, const QString&);
    friend void HandleFailure(long, const QString&, const QString&);
    enum class Kind { Error, SystemError, Failure };
    Kind mKind = Kind::Error;
    long mlNumber = 0; // the error number, or the errno
    QString msSource;
    bool mbUseErrDescription = false;
    QString msText; // the extra text, the path or the description
};

// While one lives on a thread, the stops raised on that thread are thrown as clsCarriedStop.
class clsCarryStopsScope {
public:
    clsCarryStopsScope();
    ~clsCarryStopsScope();
    clsCarryStopsScope(const clsCarryStopsScope&) = delete;
    clsCarryStopsScope& operator=(const clsCarryStopsScope&) = delete;

private:
    bool mbBefore;
};

// The memo storage directory cannot be reached: its share has gone or answers nothing but errors.
// That is no damaged store, and no reason to end: the command that met it is given up where it
// stands, the user is told, and the next look tries again.
struct clsStoreUnreachable {
    int Error = 0; // the system's answer; 0 where the store's root reads as empty or missing
    QString Path;  // what was being reached
};

// While one lives on a thread, a failure raised there (a store error, a failed system call) is first
// looked at: where the system's answer means the share is unreachable, or the store's root, which
// held accounts, now reads as empty or missing, it is thrown as clsStoreUnreachable for the command
// that holds the scope to catch (see StoreUnreachableMessage), instead of ending the program.
class clsUnreachableScope {
public:
    clsUnreachableScope();
    ~clsUnreachableScope();
    clsUnreachableScope(const clsUnreachableScope&) = delete;
    clsUnreachableScope& operator=(const clsUnreachableScope&) = delete;

private:
    bool mbBefore;
};

// A clsUnreachableScope lives on this thread.
bool UnreachableIsNoStop();

// Errors that mean a share cannot be reached (the server is down, the mount has gone), not that
// anything on it is wrong.
bool IsUnreachableErrno(int iErrno);

// The store sits above this layer and answers for itself: its directory (empty while none is in
// use), whether its root can still be reached, and what a refusal of its file system needs said (see
// HandleSystemError). The store sets them; unset, no store is in use.
struct StoreAnswers {
    QString (*Directory)() = nullptr;
    bool (*IsRootReachable)() = nullptr;
    QString (*RefusalAdvice)() = nullptr;
};
void SetStoreAnswers(const StoreAnswers& answers);

// Whether a failure with the system's answer iErrno (0 for the program's own errors) means the store
// cannot be reached, as clsUnreachableScope decides it.
bool IsStoreUnreachable(int iErrno);

// What the user is told: the store cannot be reached, nothing was done, the next look tries again.
QString StoreUnreachableMessage();

QString GetErrorText(long lErrorNumber);
// Error 1035 where the empty file was an account file, which was deleted: the table's text speaks of
// a memo.
QString IncompleteAccountFileText(const QString& sPath);
QString BuildErrorMessage(long lErrorNumber, const QString& sErrorSource, const QString& sDescription);

} // namespace modErrorHandling

// True from the moment a fatal error is being reported; the timers do nothing from then on.
extern bool gbReportingError;
