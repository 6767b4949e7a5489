/*
 * Converts the twips the windows were designed in to pixels, scaled by the screen's logical DPI
 * and by how far the system font exceeds the designed 9 points. It also gives windows shared
 * settings: caption, fixed dialog frame, centring, colours, fonts and accessible text.
 * clsKeyPreview installs an application-wide event filter so that a window sees its keys before
 * the focused control does. clsKeyPreviewDialog uses it to map Enter, Escape and F1 to its OK,
 * Cancel and Help handlers. Its mbClosing flag marks a close begun by OK or Cancel, so a close
 * from the window frame counts as Cancel.
 */
#include "ui/dialogs/modWindows.h"

#include "startup/clsUserInterface.h"
#include "ui/dialogs/modHelp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

namespace modWindows {
namespace {
constexpr double kTwipsPerInch = 1440.0;

// The system font size the twips of the windows were designed for.
constexpr double kDesignedPointSize = 9.0;

// Without a primary screen, 96 dots per inch is assumed.
double LogicalDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}
} // namespace

// Without a GUI application there is no font to read, so the scale is 1. A font sized in pixels is
// converted to points at the screen's DPI. The scale never drops below 1, so a smaller font keeps
// the designed layout; a 12-point font gives 12 / 9 ≈ 1.33.
double LayoutScale() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 1.0;
    const QFont font = QGuiApplication::font();
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / LogicalDpi();
    return std::max(1.0, points / kDesignedPointSize);
}

// Example: 1440 twips at 96 DPI and scale 1 gives 96 pixels; at scale 1.5 it gives 144. The result
// is rounded to the nearest pixel.
int TwipsToPixels(double dTwips) {
    return static_cast<int>(std::lround(dTwips * LayoutScale() * LogicalDpi() / kTwipsPerInch));
}

// The inverse of TwipsToPixels without rounding, so a round trip can differ by up to half a pixel.
double PixelsToTwips(double dPixels) {
    return dPixels * kTwipsPerInch / (LayoutScale() * LogicalDpi());
}

QString Caption(const QString& sTitle) {
    return QStringLiteral("Kelvanote - ") + sTitle;
}

// Replaces all window flags: with CustomizeWindowHint only the title and close button are shown,
// with no minimise or maximise button.
void MakeFixedDialog(QWidget* window) {
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void CenterOnScreen(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Uses the available area, which excludes task bars. Example: an area 1000 wide and a window
    // 1200 wide gives (1000 - 1200) / 2 = -100, clamped to 0.
    const QRect area = screen->availableGeometry();
    // A window larger than the screen keeps its top left corner, with its title bar, on the screen.
    window->move(area.x() + std::max(0, (area.width() - window->width()) / 2),
                 area.y() + std::max(0, (area.height() - window->height()) / 2));
}

void Describe(QWidget* control, const QString& sName, const QString& sDescription) {
    control->setAccessibleName(sName);
    // An empty description leaves any description already set unchanged.
    if (!sDescription.isEmpty())
        control->setAccessibleDescription(sDescription);
}

void SetBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // Without autoFillBackground a child widget does not paint its palette's Window colour.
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
    // A size of 0 or less keeps the widget's current point size.
    if (iPointSize > 0)
        font.setPointSize(iPointSize);
    widget->setFont(font);
}

void HideCharacters(QLineEdit* txtBox) {
    txtBox->setEchoMode(QLineEdit::Password);
    txtBox->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

// QLineEdit otherwise cuts input at its default maximum length.
void HoldAnyLength(QLineEdit* txtBox) {
    txtBox->setMaxLength(std::numeric_limits<int>::max());
}

// The active modal dialog comes first, so a message opened from a dialog stays above it. The
// result can be nullptr when no window of the application is active.
QWidget* ModalParent() {
    QWidget* parent = QApplication::activeModalWidget();
    return parent ? parent : QApplication::activeWindow();
}

QVBoxLayout* ButtonColumn(std::initializer_list<QPushButton*> buttons) {
    auto* column = new QVBoxLayout;
    for (QPushButton* button : buttons)
        column->addWidget(button);
    // The stretch keeps the buttons together at the top when the column is taller than they need.
    column->addStretch();
    return column;
}

QVBoxLayout* WindowLayout(QWidget* window, int iMarginTwips) {
    auto* layout = new QVBoxLayout(window);
    // SetFixedSize fixes the window at its layout's size hint, so the user cannot resize it. A
    // negative margin keeps the style's default margins.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (iMarginTwips >= 0) {
        const int margin = TwipsToPixels(iMarginTwips);
        layout->setContentsMargins(margin, margin, margin, margin);
    }
    return layout;
}

QLabel* Logo(QWidget* parent, const QString& sName, const QString& sResource, const QRect& box) {
    auto* image = new QLabel(parent);
    image->setObjectName(sName);
    image->setGeometry(box);
    // Renders at the device pixel ratio so the logo stays sharp: a 100×50 box at ratio 2 is drawn
    // into 200×100 pixels, then marked with the ratio so it shows at 100×50.
    const qreal ratio = parent->devicePixelRatioF();
    QPixmap pixmap(box.size() * ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QSvgRenderer(sResource).render(&painter);
    // Painting must end before the pixmap is handed to the label.
    painter.end();
    pixmap.setDevicePixelRatio(ratio);
    image->setPixmap(pixmap);
    return image;
}

QLabel* DataLabel(QWidget* parent, const QString& sObjectName) {
    auto* label = new QLabel(parent);
    label->setObjectName(sObjectName);
    // Plain text shows data containing markup characters literally instead of as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* Button(QWidget* parent, const QString& sObjectName, const QString& sCaption) {
    auto* button = new QPushButton(sCaption, parent);
    button->setObjectName(sObjectName);
    // Without auto-default, Enter never presses a focused button by itself; the key preview
    // decides what Enter does.
    button->setAutoDefault(false);
    return button;
}

clsKeyPreview::clsKeyPreview(QWidget* window, KeyHandler onKey)
    : QObject(window), mobjWindow(window), mOnKey(std::move(onKey)) {
    // Key events go to the control with the focus first; only an application-wide filter sees
    // them before it. The filter goes away with the window.
    qApp->installEventFilter(this);
}

// The handler's result is returned, and true consumes the key before the focused control sees it.
// A hidden window, or one disabled under a modal child, lets its keys pass.
bool clsKeyPreview::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // isAncestorOf stops at window borders, so another window's keys stay its own.
        if ((widget == mobjWindow || mobjWindow->isAncestorOf(widget)) && mobjWindow->isVisible() &&
            mobjWindow->isEnabled())
            return mOnKey(static_cast<QKeyEvent*>(event));
    }
    return QObject::eventFilter(watched, event);
}

// Only key presses reach PreviewKeyPress; releases always pass on.
clsKeyPreviewDialog::clsKeyPreviewDialog(QWidget* parent, Keys keys) : QDialog(parent), meKeys(keys) {
    new clsKeyPreview(this,
                      [this](QKeyEvent* event) { return event->type() == QEvent::KeyPress && PreviewKeyPress(event); });
}

void clsKeyPreviewDialog::cmdOK_Click() {
    Confirm();
}

void clsKeyPreviewDialog::cmdCancel_Click() {
    // mbClosing is set before reject, so the close that follows is not taken as a second Cancel.
    mbCancelPressed = true;
    mbClosing = true;
    reject();
}

void clsKeyPreviewDialog::cmdHelp_Click() {
    modCommon::ShowHelp(msHelpPage);
}

void clsKeyPreviewDialog::SetUpAccountWindow(const QString& sName, const QString& sCaption,
                                             const QString& sHelpFileName) {
    setObjectName(sName);
    setWindowTitle(Caption(sCaption));
    SetHelpPage(sHelpFileName);
    MakeFixedDialog(this);
    SetBackground(this, QColor(0, 0, 128));
}

void clsKeyPreviewDialog::ConnectButtons(QPushButton* ok, QPushButton* cancel, QPushButton* help) {
    connect(ok, &QPushButton::clicked, this, &clsKeyPreviewDialog::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &clsKeyPreviewDialog::cmdCancel_Click);
    connect(help, &QPushButton::clicked, this, &clsKeyPreviewDialog::cmdHelp_Click);
}

void clsKeyPreviewDialog::Confirm() {
    // Cleared so that a dialog shown again after a Cancel reports OK.
    mbCancelPressed = false;
    mbClosing = true;
    accept();
}

void clsKeyPreviewDialog::ReadyToShow() {
    // The dialog is sized before centring, so the centre uses its final size.
    adjustSize();
    CenterOnScreen(this);
    modCommon::ChangePointerToDefault();
}

void clsKeyPreviewDialog::closeEvent(QCloseEvent* event) {
    // A close from the window frame arrives without mbClosing set and counts as Cancel.
    if (!mbClosing)
        cmdCancel_Click();
    QDialog::closeEvent(event);
}

bool clsKeyPreviewDialog::PreviewKeyPress(const QKeyEvent* event) {
    // Enter is consumed even when OK is disabled. With Keys::CancelOnly, Enter is left to the
    // focused control.
    if (IsEnter(event) && meKeys != Keys::CancelOnly) {
        if (OKEnabled())
            cmdOK_Click();
    } else if (event->key() == Qt::Key_Escape) {
        // A dialog with OK only treats Escape as OK.
        if (meKeys == Keys::OKOnly)
            cmdOK_Click();
        else
            cmdCancel_Click();
    } else if (event->key() == Qt::Key_F1 && !msHelpPage.isEmpty()) {
        cmdHelp_Click();
    } else {
        // Any other key goes on to the focused control.
        return false;
    }
    return true;
}

// Return is the main keyboard's key and Enter the keypad's; both count.
bool IsEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace modWindows
