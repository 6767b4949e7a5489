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

QString GetErrorText(long lErrorNumber);
// Error 1035 where the empty file was an account file: the table's text speaks of a memo.
QString IncompleteAccountFileText();
QString BuildErrorMessage(long lErrorNumber, const QString& sErrorSource, const QString& sDescription);

} // namespace modErrorHandling

// True from the moment a fatal error is being reported; the timers do nothing from then on.
extern bool gbReportingError;
