#pragma once

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;

// The please-wait window shown while something takes a while.
class frmStatus : public QDialog {
    Q_OBJECT
public:
    explicit frmStatus(QWidget* parent = nullptr);

    void SetUpForm(const QString& sStatus, bool bShowCancelButton);
    void SetStatus(const QString& sStatus);
    void StartTimer();

    bool mbCancelPressed = false;
    bool mbOutOfTime = false;

public slots:
    void Timer_Timer();
    void cmdCancel_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* lblStatus;
    QPushButton* cmdCancel;
    QTimer* Timer;
};

// The program's one status screen.
class clsStatusScreen {
public:
    clsStatusScreen();
    ~clsStatusScreen();
    clsStatusScreen(const clsStatusScreen&) = delete;
    clsStatusScreen& operator=(const clsStatusScreen&) = delete;

    void StartStatusScreen(const QString& sStatus, bool bCancelButton);
    void UpdateStatus(const QString& sStatus);
    // Closes the window, but never before it has been on the screen for 400 ms.
    void EndStatusScreen();
    bool CancelPressed() const;
    bool MessageOpen() const { return mbScreenOpen; }

private:
    frmStatus& Window();
    void ShowStep();

    std::unique_ptr<frmStatus> mfrmStatus;
    bool mbScreenOpen = false;
};

namespace modCommon {
clsStatusScreen& StatusScreen();
} // namespace modCommon
