/*
 * Test helpers that drive dialogs and send real input. ModalDriver polls every 10 ms for the
 * active modal dialog and runs its step once on the first match. Its single-shot watchdog rejects
 * every visible dialog when time runs out, then re-arms itself every 100 ms. Settings opens the
 * program's INI settings at user scope inside the "Settings" group, and ClearSettings empties that
 * group. The key, header and paste helpers go through QTest, so widgets handle the events as they
 * would a user's.
 */
#include "UiTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

ModalDriver::ModalDriver(std::function<void(QDialog*)> act, const QString& sName, int iWatchdogMsecs) {
    mPoll.setInterval(10);
    QObject::connect(&mPoll, &QTimer::timeout, [this, act, sName] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // An empty sName accepts any modal dialog; a named driver keeps waiting while other
        // dialogs are active, and a hidden dialog is ignored.
        if (!dialog || !dialog->isVisible() || (!sName.isEmpty() && dialog->objectName() != sName))
            return;
        // Polling stops before the step runs, because the step may open or close dialogs; a later
        // tick would otherwise act a second time. Acted is set first, so it is true even while the
        // step is still inside a nested modal loop.
        mPoll.stop();
        mbActed = true;
        act(dialog);
    });
    mPoll.start();
    mWatchdog.setSingleShot(true);
    QObject::connect(&mWatchdog, &QTimer::timeout, [this] {
        mbFired = true;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                dialog->reject();
        }
        // Re-arming every 100 ms also closes dialogs that open after a rejection, such as a
        // follow-up message, until the driver is destroyed.
        mWatchdog.start(100);
    });
    // The watchdog counts from construction, not from the moment the dialog appears.
    mWatchdog.start(iWatchdogMsecs);
}

ModalDriver::~ModalDriver() = default;

std::unique_ptr<QSettings> Settings() {
    auto settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kelvanote"),
                                                QStringLiteral("Kelvanote"));
    settings->beginGroup(QStringLiteral("Settings"));
    return settings;
}

void ClearSettings() {
    auto settings = Settings();
    // With the group active, removing the empty key deletes every key in that group and nothing
    // outside it; sync writes the change to the file at once.
    settings->remove(QString());
    settings->sync();
}

void PressKey(QWidget* window, Qt::Key key) {
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, key);
}

void ClickHeader(QTreeWidget* lv, int iColumn) {
    QHeaderView* header = lv->header();
    // sectionViewportPosition follows horizontal scrolling, so the click lands on the middle of
    // the visible section, half way down the header.
    const QPoint point(header->sectionViewportPosition(iColumn) + header->sectionSize(iColumn) / 2,
                       header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
}

void Paste(QLineEdit* box, const QString& sText) {
    // The text reaches the box through its own Ctrl+V handling, as a user's paste does, instead of
    // being set directly.
    QApplication::clipboard()->setText(sText);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}
