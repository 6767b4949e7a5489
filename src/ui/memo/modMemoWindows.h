#pragma once

#include <functional>

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

class clsMemo;

class QDialog;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QWidget;

// What the compose window and the viewer share: one remembered window geometry for the whole run,
// the rule by which their controls follow the window's size, and the list of recipients.
namespace modCommon {

// Places and sizes a memo window where the last memo window was left (or maximized).
void SetMessageFormSize(QWidget* window);
// Records the memo window's geometry, unless SetMessageFormSize is changing it right now.
void UpdateMessageFormSizeParameters(QWidget* window);
qint32 CheckBelowMin(qint32 lValue, qint32 lMin);

// One row per account, full name shown, in the order of gobjUsers; each row carries its user ID, so
// a reload of the accounts while a window is open cannot shift a row onto another account.
void FillUpToList(QListWidget* lst);
// Selects the row of sUserID (letter case ignored); other selected rows stay selected.
void UpdateToList(QListWidget* lst, const QString& sUserID);

} // namespace modCommon

namespace modMemoWindows {

enum class MemoWindowKind { Compose, Viewer };

// The sizes, in twips, that the resizable controls take for a window of outer height lHeight and
// width lWidth; the positions of the controls never change.
struct ControlSizes {
    qint32 lstToHeight = 0;
    qint32 txtSubjectWidth = 0;
    qint32 txtMemoWidth = 0;
    qint32 txtMemoHeight = 0;
};
// lTxtMemoWidth and lTxtSubjectWidth are the widths before the change: the subject box keeps its
// distance from the right edge of the memo box.
ControlSizes MemoControlSizes(MemoWindowKind eKind, qint32 lHeight, qint32 lWidth, qint32 lTxtMemoWidth,
                              qint32 lTxtSubjectWidth);

// Gives the three controls the sizes of MemoControlSizes for the window's present outer size, then
// records the window's geometry.
void ResizeControls(MemoWindowKind eKind, QWidget* window, QWidget* lstTo, QWidget* txtSubject, QWidget* txtMemo);

// A memo's date text as "dddd d mmmm yyyy h:mm AM/PM" (Tuesday 7 September 1999 3:05 PM), in the
// system's language, or in English for text that is stored (the quoted block of a reply); empty for
// an empty date.
QString LongMemoDate(const QString& sMemoDate, bool bEnglish);

// The subject of a reply ("RE: ") or forward ("FW: "); a subject that has the prefix keeps it.
QString AnswerSubject(const QString& sSubject, bool bForward);
// The earlier memo quoted below a reply or forward, lines ending in "\n", after two empty lines.
QString QuotedMemoText(clsMemo& objEarlier);

// Puts a control at a place and size given in twips; the memo windows lay out their controls this
// way, so the sizing rule above holds for them.
void PlaceTwips(QWidget* control, qint32 lLeft, qint32 lTop, qint32 lWidth, qint32 lHeight);

// The part of a memo window that the compose window and the viewer share.
struct MemoFields {
    QLabel* lblTo;
    QListWidget* lstTo;
    QLabel* lblSubject;
    QLineEdit* txtSubject;
    QPlainTextEdit* txtMemo;
};
// Makes window resizable and maximizable, never minimized (it is modal over the main window), names
// the shared controls and puts the recipients list with its label at the left; the subject and text
// are placed by each window.
void SetUpMemoWindow(QDialog* window, const MemoFields& fields);

// Gives the recipients list, the subject and the text the font sizes of the options.
void SetMemoFonts(const MemoFields& fields);
// Esc (on its press) and F1 (on its release, so help opens once) as both memo windows take them;
// true when the key was one of them, which the window then keeps from the control.
bool PreviewEscapeAndHelp(const QKeyEvent* event, const std::function<void()>& onEscape,
                          const std::function<void()>& onHelp);

// A control's width in twips: lWidth as designed, or more where its caption needs more at the font in
// use (the style's measure of the caption and its margins), so no caption is cut off.
qint32 FittedWidth(QWidget* control, qint32 lWidth);
// Places controls side by side in one row from lLeft, lGap twips apart, each as wide as FittedWidth
// gives for its designed width; returns the right edge of the last one.
qint32 PlaceRow(std::initializer_list<std::pair<QWidget*, qint32>> controls, qint32 lLeft, qint32 lTop, qint32 lHeight,
                qint32 lGap);

// The remembered geometry, in twips.
struct Geometry {
    bool bKnown = false;
    bool bMaximized = false;
    qint32 lTop = 0;
    qint32 lLeft = 0;
    qint32 lHeight = 0;
    qint32 lWidth = 0;
    bool bSuppress = false;
};
const Geometry& RememberedGeometry();
// Forgets the geometry, as at the start of a run.
void ResetState();

// The user IDs of the selected rows, in row order.
QStringList SelectedUserIDs(const QListWidget* lst);
// The full names of the selected rows, in row order.
QStringList SelectedNames(const QListWidget* lst);
// The full name shown in the row of sUserID; empty when the list has no such row.
QString RowName(const QListWidget* lst, const QString& sUserID);

// Runs a command that reaches the store. Where the store cannot be reached (its share has gone) the
// command stops where it stands, the user is told when bTell, and the result is false: the window
// stays as it was, and the next try looks again.
bool RunReachingStore(const std::function<void()>& command, bool bTell = true);

} // namespace modMemoWindows
