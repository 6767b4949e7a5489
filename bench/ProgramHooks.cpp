// Linked beside the program's own main into kvbench-program, so the bench starts exactly the
// program's code and it still ends by itself: the splash's one-second pause is ended when the
// splash shows (through its timer's handler, as if the second had passed), the warning about a
// full folder is answered at once as a user pressing OK would, and the program quits once the main
// window's memo list has painted KVBENCH_ROWS rows. Any other window that waits for the user
// (the directory chooser, the account chooser, an error) ends the run with status 3.
#include "ShownList.h"

#include "ui/startup/frmSplash.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>

namespace {

const QString kFullFolderWarning = QStringLiteral("does not run efficiently when there are too many memos");

class clsStartWatch final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            WindowShown(static_cast<QWidget*>(watched));
        return QObject::eventFilter(watched, event);
    }

private:
    void WindowShown(QWidget* window) {
        if (auto* splash = qobject_cast<frmSplash*>(window)) {
            splash->Timer_Timer();
        } else if (window->objectName() == QLatin1String("frmMain")) {
            auto* list = window->findChild<QTreeWidget*>(QStringLiteral("lvMemos"));
            if (!list)
                modShownList::Fail("the main window has no memo list");
            modShownList::QuitOnceShown(list, modShownList::ExpectedRows());
        } else if (qobject_cast<QDialog*>(window)) {
            AnswerWarning(window);
        }
    }

    static void AnswerWarning(QWidget* window) {
        const auto* text = window->findChild<QTextEdit*>(QStringLiteral("rtfMessage"));
        auto* ok = window->findChild<QPushButton*>(QStringLiteral("cmdOK"));
        if (window->objectName() != QLatin1String("frmMessage") || !text || !ok ||
            !text->toPlainText().contains(kFullFolderWarning)) {
            std::fprintf(stderr, "unexpected window %s: %s\n", qPrintable(window->objectName()),
                         text ? qPrintable(text->toPlainText()) : "");
            modShownList::Fail("start-up waited for the user");
        }
        QTimer::singleShot(0, ok, &QPushButton::click);
    }
};

void InstallStartWatch() {
    QCoreApplication::instance()->installEventFilter(new clsStartWatch(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallStartWatch)
