#pragma once

#include "support/FakeUserInterface.h"

#include <QDialog>
#include <QSettings>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

// Runs act on the next modal window that opens (with sName, when given). A watchdog rejects every dialog still open
// after a few seconds, so a failed check ends the test instead of hanging it; Fired() tells it did.
class ModalDriver {
public:
    explicit ModalDriver(std::function<void(QDialog*)> act, const QString& sName = QString(),
                         int iWatchdogMsecs = 5000);
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;
    bool Acted() const { return mbActed; }
    bool Fired() const { return mbFired; }

private:
    QTimer mPoll;
    QTimer mWatchdog;
    bool mbActed = false;
    bool mbFired = false;
};

// The program's option settings as it stores them, and their removal (before and after a test).
std::unique_ptr<QSettings> Settings();
void ClearSettings();

// Sends a key press to the widget with the focus in the window (or to the window itself).
void PressKey(QWidget* window, Qt::Key key);

class QTreeWidget;
// A real mouse click on the header of the column (0-based), as the user clicks it.
void ClickHeader(QTreeWidget* lv, int iColumn);
// Puts sText on the clipboard and pastes it into the box with Ctrl+V.
class QLineEdit;
void Paste(QLineEdit* box, const QString& sText);

template <class T> T* Child(QWidget* window, const QString& sName) {
    return window->findChild<T*>(sName);
}
