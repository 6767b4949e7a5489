/*
 * An event filter on a list view's viewport waits for the view's first paint and compares the
 * model's row count with the expected count. A mismatch ends the process with status 3; a match
 * queues a quit of the application. The expected count is the environment value read as an
 * integer, which Qt gives as 0 when it is unset or not a number.
 */
#include "ShownList.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace modShownList {
namespace {

class clsPaintWatch final : public QObject {
public:
    clsPaintWatch(QAbstractItemView* view, int iRows) : QObject(view), mView(view), miRows(iRows) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || mbQuitting)
            return QObject::eventFilter(watched, event);
        const int rows = mView->model() ? mView->model()->rowCount() : 0;
        if (rows != miRows) {
            std::fprintf(stderr, "the list painted %d rows, %d expected\n", rows, miRows);
            Fail("wrong list");
        }
        // The flag is set before the quit is queued, so later paints that arrive before the quit
        // runs are passed on without a second check or a second quit.
        mbQuitting = true;
        // After this paint has been done and flushed.
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractItemView* mView;
    int miRows;
    bool mbQuitting = false;
};

} // namespace

int ExpectedRows() {
    return qEnvironmentVariableIntValue("KVBENCH_ROWS");
}

void QuitOnceShown(QAbstractItemView* view, int iRows) {
    view->viewport()->installEventFilter(new clsPaintWatch(view, iRows));
}

void Fail(const char* sWhat) {
    std::fprintf(stderr, "bench program: %s\n", sWhat);
    std::fflush(stderr);
    std::_Exit(3);
}

} // namespace modShownList
