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

QString GetErrorText(long lErrorNumber);
// Error 1035 where the empty file was an account file, which was deleted: the table's text speaks of
// a memo.
QString IncompleteAccountFileText(const QString& sPath);
QString BuildErrorMessage(long lErrorNumber, const QString& sErrorSource, const QString& sDescription);

} // namespace modErrorHandling

// True from the moment a fatal error is being reported; the timers do nothing from then on.
extern bool gbReportingError;
