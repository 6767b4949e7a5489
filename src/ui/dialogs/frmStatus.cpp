#include "ui/dialogs/frmStatus.h"

#include "ui/dialogs/modWindows.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using modWindows::TwipsToPixels;

namespace {
constexpr int kMinimumShowMsecs = 400;
}

frmStatus::frmStatus(QWidget* parent)
    // A tool window has no task-bar button; without a close box the user cannot dismiss it.
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      lblStatus(modWindows::DataLabel(this, QStringLiteral("lblStatus"))),
      cmdCancel(modWindows::Button(this, QStringLiteral("cmdCancel"), tr("&Cancel"))), Timer(new QTimer(this)) {
    setObjectName(QStringLiteral("frmStatus"));
    setWindowTitle(modWindows::Caption(QStringLiteral("Status")));
    lblStatus->setAlignment(Qt::AlignCenter);
    lblStatus->setWordWrap(true);
    lblStatus->setFixedWidth(TwipsToPixels(4800));
    lblStatus->setText(tr("Please Wait . . ."));
    modWindows::MakeBold(lblStatus);
    cmdCancel->setMinimumWidth(TwipsToPixels(1200));
    cmdCancel->hide();
    connect(cmdCancel, &QPushButton::clicked, this, &frmStatus::cmdCancel_Click);
    Timer->setObjectName(QStringLiteral("Timer"));
    // A precise timer never fires early, so the window's minimum time on the screen holds.
    Timer->setTimerType(Qt::PreciseTimer);
    Timer->setSingleShot(false);
    connect(Timer, &QTimer::timeout, this, &frmStatus::Timer_Timer);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(TwipsToPixels(360), TwipsToPixels(300), TwipsToPixels(360), TwipsToPixels(300));
    layout->addWidget(lblStatus);
    layout->addWidget(cmdCancel, 0, Qt::AlignHCenter);
}

void frmStatus::SetUpForm(const QString& sStatus, bool bShowCancelButton) {
    lblStatus->setText(sStatus);
    cmdCancel->setVisible(bShowCancelButton);
}

void frmStatus::SetStatus(const QString& sStatus) {
    lblStatus->setText(sStatus);
}

void frmStatus::StartTimer() {
    mbOutOfTime = false;
    Timer->start(kMinimumShowMsecs);
}

void frmStatus::Timer_Timer() {
    Timer->stop();
    mbOutOfTime = true;
}

void frmStatus::cmdCancel_Click() {
    mbCancelPressed = true;
    lblStatus->setText(tr("Cancelling..."));
}

void frmStatus::keyPressEvent(QKeyEvent* event) {
    // The window has no close box; Escape must not hide it behind the caller's back.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void frmStatus::closeEvent(QCloseEvent* event) {
    event->ignore();
}

clsStatusScreen::clsStatusScreen() = default;

clsStatusScreen::~clsStatusScreen() {
    // At the very end of the process the windowing system may be gone already.
    if (!QCoreApplication::instance())
        (void)mfrmStatus.release();
}

frmStatus& clsStatusScreen::Window() {
    if (!mfrmStatus)
        mfrmStatus = std::make_unique<frmStatus>();
    return *mfrmStatus;
}

void clsStatusScreen::ShowStep() {
    frmStatus& window = Window();
    if (window.isVisible())
        return;
    window.adjustSize();
    modWindows::CenterOnScreen(&window);
    window.show();
    mbScreenOpen = true;
    window.StartTimer();
}

void clsStatusScreen::StartStatusScreen(const QString& sStatus, bool bCancelButton) {
    Window().SetUpForm(sStatus, bCancelButton);
    ShowStep();
    mfrmStatus->repaint();
}

void clsStatusScreen::UpdateStatus(const QString& sStatus) {
    Window().SetStatus(sStatus);
    ShowStep();
    mfrmStatus->repaint();
}

void clsStatusScreen::EndStatusScreen() {
    if (!mfrmStatus || !mfrmStatus->isVisible())
        return;
    // Events run while we wait; one of them may have closed the window already. The user's keys and
    // clicks wait their turn: run now, they would act on what the caller is still changing.
    while (mfrmStatus && !mfrmStatus->mbOutOfTime)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    mfrmStatus.reset();
    mbScreenOpen = false;
}

bool clsStatusScreen::CancelPressed() const {
    return mfrmStatus && mfrmStatus->mbCancelPressed;
}

namespace modCommon {
clsStatusScreen& StatusScreen() {
    static clsStatusScreen screen;
    return screen;
}
} // namespace modCommon
