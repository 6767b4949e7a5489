/*
 * Keeps one memo-window geometry for the whole run in gGeometry, in twips, and places every
 * compose or viewer window by its outer size, frame included, so a window reopens where the last
 * one was left. SetMessageFormSize places a window from the remembered values, and
 * UpdateMessageFormSizeParameters records them back. While the code moves or resizes a window
 * itself, bSuppress is set, so the recording returns at once. ResizeControls derives the control
 * sizes from the outer size and then records the geometry. The remaining functions fill and read
 * the recipients list, build reply subjects and quoted text, filter Esc and F1, and run commands
 * that reach the store.
 */
#include "ui/memo/modMemoWindows.h"

#include "common/TextRules.h"
#include "common/modErrorHandling.h"
#include "model/ModelGlobals.h"
#include "model/clsMemo.h"
#include "model/clsUser.h"
#include "model/clsUsers.h"
#include "startup/Settings.h"
#include "startup/clsUserInterface.h"
#include "store/DateText.h"
#include "ui/dialogs/modWindows.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

using modWindows::PixelsToTwips;
using modWindows::TwipsToPixels;

namespace {

// Shared by every memo window of the run; ResetState puts it back to its defaults.
modMemoWindows::Geometry gGeometry;

// The first window's outer size in twips, used only while no geometry is known yet.
constexpr qint32 kFirstWidth = 9600;
constexpr qint32 kFirstHeight = 6270;

// Rounds to the nearest twip rather than truncating, so converting between pixels and twips and
// back drifts as little as possible.
qint32 Twips(double dPixels) {
    return static_cast<qint32>(std::lround(PixelsToTwips(dPixels)));
}

// Falls back to the primary screen, and to a fixed 1024 x 768 area when there is no screen at all.
QRect ScreenArea(const QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Both rectangles use the same right() and bottom() convention, so the differences are the frame's
// widths; the result is null until the window system has framed the window.
QMargins OwnFrame(const QWidget* window) {
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// The border and title bar the window system puts around the window. Until the window has been
// framed, another framed window of the program stands in for it, so that the first layout already
// works from the outer size as every later one does.
QMargins FrameMargins(const QWidget* window) {
    const QMargins own = OwnFrame(window);
    // A visible window's own frame is final, even when it is null, as it is for a frameless
    // window.
    if (!own.isNull() || window->isVisible())
        return own;
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible() && !other->isMinimized())
            if (const QMargins frame = OwnFrame(other); !frame.isNull())
                return frame;
    return own;
}

// The frame that PlaceWindow assumed, stored on the window with its four margins packed into a
// QRect as x, y, width and height.
constexpr char kFrameProperty[] = "kvPlacedFrame";

// Puts the window's frame at lLeft, lTop and makes the window lWidth x lHeight twips from the outer
// edge of its frame to the other, as the remembered geometry counts it.
void PlaceWindow(QWidget* window, qint32 lLeft, qint32 lTop, qint32 lWidth, qint32 lHeight) {
    const QMargins frame = FrameMargins(window);
    window->setProperty(kFrameProperty, QRect(frame.left(), frame.top(), frame.right(), frame.bottom()));
    // move() positions the frame's top-left corner, which is also what pos() reports when the
    // geometry is recorded.
    window->move(TwipsToPixels(lLeft), TwipsToPixels(lTop));
    // resize() sets the size inside the frame, so the frame is subtracted. For example, an outer
    // width of 640 px with 8 px borders on each side gives 624 px.
    window->resize(TwipsToPixels(lWidth) - frame.left() - frame.right(),
                   TwipsToPixels(lHeight) - frame.top() - frame.bottom());
}

// The window's outer size in pixels.
QSize OuterSize(const QWidget* window) {
    const QMargins frame = FrameMargins(window);
    return window->size().grownBy(frame);
}

// The window has been framed otherwise than PlaceWindow assumed: it learns its frame as it is shown.
bool FramedOtherwise(const QWidget* window) {
    const QMargins frame = OwnFrame(window);
    const QRect assumed = window->property(kFrameProperty).toRect();
    // False while the window's own frame is still unknown, so a window that has not been framed is
    // not placed a second time.
    return !frame.isNull() && assumed != QRect(frame.left(), frame.top(), frame.right(), frame.bottom());
}

} // namespace

namespace modCommon {

qint32 CheckBelowMin(qint32 lValue, qint32 lMin) {
    return lValue < lMin ? lMin : lValue;
}

void SetMessageFormSize(QWidget* window) {
    modMemoWindows::Geometry& g = gGeometry;
    if (!g.bKnown) {
        // The first memo window of the run opens at its default size in the middle of the screen.
        const QRect area = ScreenArea(window);
        g.bKnown = true;
        g.bSuppress = true;
        g.lWidth = kFirstWidth;
        g.lHeight = kFirstHeight;
        // Centred in the available area, with integer division. For example, an area 14400 twips
        // high starting at 0 gives a top of (14400 - 6270) / 2 = 4065.
        g.lTop = Twips(area.y()) + (Twips(area.height()) - kFirstHeight) / 2;
        g.lLeft = Twips(area.x()) + (Twips(area.width()) - kFirstWidth) / 2;
        PlaceWindow(window, g.lLeft, g.lTop, g.lWidth, g.lHeight);
        g.bSuppress = false;
        // Records what the window really got, which can differ from what was asked for.
        UpdateMessageFormSizeParameters(window);
    } else if (g.bMaximized) {
        // Restoring the window later brings back the last normal place and size.
        g.bSuppress = true;
        PlaceWindow(window, g.lLeft, g.lTop, g.lWidth, g.lHeight);
        g.bSuppress = false;
        // The normal geometry is placed before maximizing, so restoring returns to it. Nothing is
        // recorded here, so the stored normal values stay.
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    } else {
        g.bSuppress = true;
        PlaceWindow(window, g.lLeft, g.lTop, g.lWidth, g.lHeight);
        g.bSuppress = false;
        UpdateMessageFormSizeParameters(window);
    }
}

void UpdateMessageFormSizeParameters(QWidget* window) {
    modMemoWindows::Geometry& g = gGeometry;
    if (g.bSuppress)
        return;
    // Re-placing with the remembered values corrects the outer size before it is read below.
    if (g.bKnown && !window->isMaximized() && !window->isMinimized() && FramedOtherwise(window)) {
        // Framed otherwise than assumed: the window first gets the outer size it was meant to have,
        // which it then records.
        g.bSuppress = true;
        PlaceWindow(window, g.lLeft, g.lTop, g.lWidth, g.lHeight);
        g.bSuppress = false;
    }
    g.bKnown = true;
    // A maximized window records only the flag; the last normal place and size stay remembered for
    // restoring.
    if (window->isMaximized()) {
        g.bMaximized = true;
        return;
    }
    // A window hidden or minimized has no place worth remembering.
    if (window->isMinimized())
        return;
    g.bMaximized = false;
    const QSize outer = OuterSize(window);
    g.lTop = Twips(window->pos().y());
    g.lLeft = Twips(window->pos().x());
    g.lHeight = Twips(outer.height());
    g.lWidth = Twips(outer.width());
}

void FillUpToList(QListWidget* lst) {
    if (!gobjUsers)
        return;
    // gobjUsers is indexed from 1. With no gobjUsers, the list is left as it is.
    for (int i = 1; i <= gobjUsers->Count(); ++i) {
        const clsUser* user = gobjUsers->Item(i);
        auto* row = new QListWidgetItem(gobjUsers->ShownName(*user), lst);
        row->setData(Qt::UserRole, user->UserID());
    }
}

void UpdateToList(QListWidget* lst, const QString& sUserID) {
    const QString wanted = sUserID.toUpper();
    // Only the first matching row is selected; when no row matches, nothing changes.
    for (int i = 0; i < lst->count(); ++i) {
        QListWidgetItem* row = lst->item(i);
        if (row->data(Qt::UserRole).toString().toUpper() == wanted) {
            row->setSelected(true);
            return;
        }
    }
}

} // namespace modCommon

namespace modMemoWindows {

ControlSizes MemoControlSizes(MemoWindowKind eKind, qint32 lHeight, qint32 lWidth, qint32 lTxtMemoWidth,
                              qint32 lTxtSubjectWidth) {
    using modCommon::CheckBelowMin;
    ControlSizes sizes;
    // With the first size of 6270 x 9600 twips, lstTo becomes 6270 - 2130 = 4140, and txtMemoWidth
    // is raised from 6465 to its minimum of 6495.
    sizes.lstToHeight = CheckBelowMin(lHeight - 2130, 3140);
    sizes.txtMemoWidth = CheckBelowMin(lWidth - 3135, 6495);
    // If the memo box was 1495 twips wider than the subject box, it stays 1495 wider at any size.
    sizes.txtSubjectWidth = sizes.txtMemoWidth - (lTxtMemoWidth - lTxtSubjectWidth);
    sizes.txtMemoHeight =
        eKind == MemoWindowKind::Compose ? CheckBelowMin(lHeight - 2295, 2900) : CheckBelowMin(lHeight - 2775, 2420);
    return sizes;
}

void ResizeControls(MemoWindowKind eKind, QWidget* window, QWidget* lstTo, QWidget* txtSubject, QWidget* txtMemo) {
    const QSize outer = OuterSize(window);
    // The widths are read before any resize, so the old difference between the subject and memo
    // widths carries over.
    const ControlSizes sizes = MemoControlSizes(eKind, Twips(outer.height()), Twips(outer.width()),
                                                Twips(txtMemo->width()), Twips(txtSubject->width()));
    lstTo->resize(lstTo->width(), TwipsToPixels(sizes.lstToHeight));
    txtSubject->resize(TwipsToPixels(sizes.txtSubjectWidth), txtSubject->height());
    txtMemo->resize(TwipsToPixels(sizes.txtMemoWidth), TwipsToPixels(sizes.txtMemoHeight));
    modCommon::UpdateMessageFormSizeParameters(window);
}

QString LongMemoDate(const QString& sMemoDate, bool bEnglish) {
    const QDateTime date = modDateText::ParseDateText(sMemoDate);
    // A date that cannot be parsed gives an empty string.
    if (!date.isValid())
        return QString();
    // The C locale gives English day and month names; AP writes AM or PM.
    const QLocale locale = bEnglish ? QLocale::c() : QLocale::system();
    return locale.toString(date, QStringLiteral("dddd d MMMM yyyy h:mm AP"));
}

void PlaceTwips(QWidget* control, qint32 lLeft, qint32 lTop, qint32 lWidth, qint32 lHeight) {
    control->setGeometry(TwipsToPixels(lLeft), TwipsToPixels(lTop), TwipsToPixels(lWidth), TwipsToPixels(lHeight));
}

void SetUpMemoWindow(QDialog* window, const MemoFields& fields) {
    // No minimize button is included among the flags.
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMaximizeButtonHint);
    window->setSizeGripEnabled(true);
    fields.lblTo->setObjectName(QStringLiteral("lblTo"));
    fields.lstTo->setObjectName(QStringLiteral("lstTo"));
    fields.lblSubject->setObjectName(QStringLiteral("lblSubject"));
    fields.txtSubject->setObjectName(QStringLiteral("txtSubject"));
    fields.txtMemo->setObjectName(QStringLiteral("txtMemo"));
    fields.txtMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    PlaceTwips(fields.lblTo, 120, 1260, 2655, 255);
    PlaceTwips(fields.lstTo, 120, 1515, 2655, 4140);
}

void SetMemoFonts(const MemoFields& fields) {
    const auto setPointSize = [](QWidget* control, int iPointSize) {
        // Copies the control's own font so that only its point size changes.
        QFont font = control->font();
        font.setPointSize(iPointSize);
        control->setFont(font);
    };
    setPointSize(fields.lstTo, giUserFont);
    setPointSize(fields.txtSubject, giSubjectFont);
    setPointSize(fields.txtMemo, giMessageMemoFont);
}

bool PreviewEscapeAndHelp(const QKeyEvent* event, const std::function<void()>& onEscape,
                          const std::function<void()>& onHelp) {
    // Both the press and the release are consumed, so the control never sees either of them; each
    // acts on one event only.
    if (event->key() == Qt::Key_Escape) {
        if (event->type() == QEvent::KeyPress)
            onEscape();
        return true;
    }
    if (event->key() == Qt::Key_F1) {
        if (event->type() == QEvent::KeyRelease)
            onHelp();
        return true;
    }
    return false;
}

qint32 FittedWidth(QWidget* control, qint32 lWidth) {
    // Rounded up so that the fitted width never falls below the caption's width.
    const qint32 needed = static_cast<qint32>(std::ceil(PixelsToTwips(control->sizeHint().width())));
    return std::max(lWidth, needed);
}

qint32 PlaceRow(std::initializer_list<std::pair<QWidget*, qint32>> controls, qint32 lLeft, qint32 lTop, qint32 lHeight,
                qint32 lGap) {
    // For example, fitted widths 1000 and 1200 from 120 with a gap of 60 put the second control at
    // 1180 and return 2380. An empty list returns lLeft - lGap.
    qint32 right = lLeft;
    for (const auto& [control, width] : controls) {
        const qint32 fitted = FittedWidth(control, width);
        PlaceTwips(control, right, lTop, fitted, lHeight);
        right += fitted + lGap;
    }
    return right - lGap;
}

const Geometry& RememberedGeometry() {
    return gGeometry;
}

void ResetState() {
    // Sets bKnown back to false, so the next window opens centred at the first size again.
    gGeometry = Geometry();
}

QStringList SelectedUserIDs(const QListWidget* lst) {
    QStringList userIDs;
    for (int i = 0; i < lst->count(); ++i)
        if (lst->item(i)->isSelected())
            userIDs << lst->item(i)->data(Qt::UserRole).toString();
    return userIDs;
}

QStringList SelectedNames(const QListWidget* lst) {
    QStringList names;
    for (int i = 0; i < lst->count(); ++i)
        if (lst->item(i)->isSelected())
            names << lst->item(i)->text();
    return names;
}

QString RowName(const QListWidget* lst, const QString& sUserID) {
    for (int i = 0; i < lst->count(); ++i)
        if (lst->item(i)->data(Qt::UserRole).toString() == sUserID)
            return lst->item(i)->text();
    return QString();
}

QString AnswerSubject(const QString& sSubject, bool bForward) {
    const QString prefix = bForward ? QStringLiteral("FW: ") : QStringLiteral("RE: ");
    // The prefix test is case-sensitive: "Re: x" becomes "RE: Re: x", and forwarding "RE: x" gives
    // "FW: RE: x".
    return sSubject.startsWith(prefix) ? sSubject : prefix + sSubject;
}

QString QuotedMemoText(clsMemo& objEarlier) {
    // The quoted memo is stored text: its date is written in English, whatever the user's language.
    const QStringList quoted{QString(),
                             QString(),
                             QStringLiteral("---------------------------"),
                             QStringLiteral("SENT BY:  ") + objEarlier.FromExpanded(),
                             QStringLiteral("DATE SENT:  ") + LongMemoDate(objEarlier.MemoDate(), true),
                             QStringLiteral("TO:  ") + objEarlier.ToUsersExpanded(),
                             QStringLiteral("SUBJECT:  ") + objEarlier.Subject(),
                             QString(),
                             modText::ToDisplayLineBreaks(objEarlier.Content())};
    return quoted.join('\n');
}

bool RunReachingStore(const std::function<void()>& command, bool bTell) {
    try {
        // The scope object lives exactly as long as the command runs.
        const modErrorHandling::clsUnreachableScope unreachable;
        command();
        return true;
    } catch (const modErrorHandling::clsStoreUnreachable&) {
        // The pointer is put back to the default, since the command stopped before it could do so
        // itself.
        modCommon::ChangePointerToDefault();
        if (bTell)
            modCommon::ShowInfoMessage(modErrorHandling::StoreUnreachableMessage());
        return false;
    }
}

} // namespace modMemoWindows
