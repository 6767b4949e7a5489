#include "ui/dialogs/modWindows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace modWindows {
namespace {
constexpr double kTwipsPerInch = 1440.0;

double LogicalDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}
} // namespace

int TwipsToPixels(double dTwips) {
    return static_cast<int>(std::lround(dTwips * LogicalDpi() / kTwipsPerInch));
}

double PixelsToTwips(double dPixels) {
    return dPixels * kTwipsPerInch / LogicalDpi();
}

QString Caption(const QString& sTitle) {
    return QStringLiteral("Kelvanote - ") + sTitle;
}

void MakeFixedDialog(QWidget* window) {
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void CenterOnScreen(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window->move(area.x() + (area.width() - window->width()) / 2, area.y() + (area.height() - window->height()) / 2);
}

void SetBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void MakeWhiteBold(QWidget* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    MakeBold(label);
}

void MakeBold(QWidget* widget, int iPointSize) {
    QFont font = widget->font();
    font.setBold(true);
    if (iPointSize > 0)
        font.setPointSize(iPointSize);
    widget->setFont(font);
}

void HideCharacters(QLineEdit* txtBox) {
    txtBox->setEchoMode(QLineEdit::Password);
    txtBox->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

QWidget* ModalParent() {
    QWidget* parent = QApplication::activeModalWidget();
    return parent ? parent : QApplication::activeWindow();
}

clsKeyPreviewDialog::clsKeyPreviewDialog(QWidget* parent) : QDialog(parent) {
    // Key events go to the control with the focus first; only an application-wide filter sees
    // them before it. The filter goes away with the window.
    qApp->installEventFilter(this);
}

bool clsKeyPreviewDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if ((widget == this || isAncestorOf(widget)) && isVisible() && isEnabled())
            return PreviewKeyPress(static_cast<QKeyEvent*>(event));
    }
    return QDialog::eventFilter(watched, event);
}

bool IsEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace modWindows
