#include "UiTestSupport.h"

#include <QApplication>
#include <QTest>

ModalDriver::ModalDriver(std::function<void(QDialog*)> act, const QString& sName, int iWatchdogMsecs) {
    mPoll.setInterval(10);
    QObject::connect(&mPoll, &QTimer::timeout, [this, act, sName] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || (!sName.isEmpty() && dialog->objectName() != sName))
            return;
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
        mWatchdog.start(100);
    });
    mWatchdog.start(iWatchdogMsecs);
}

ModalDriver::~ModalDriver() = default;

void PressKey(QWidget* window, Qt::Key key) {
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, key);
}
