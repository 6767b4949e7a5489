#pragma once

#include <QDialog>

#include <functional>
#include <initializer_list>

class QColor;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRect;
class QVBoxLayout;
class QWidget;

// What every window of the program shares: twips, placement, colours and the keys a window sees
// before its controls.
namespace modWindows {

// Window sizes are designed in twips, 1440 to the logical inch of the screen, for a system font of at
// most 9 points; a larger system font makes every twip larger by as much, so that captions stay whole.
int TwipsToPixels(double dTwips);
double PixelsToTwips(double dPixels);
// How much larger than designed the twips are for the system font in use: 1 up to 9 points.
double LayoutScale();

// "Kelvanote - " followed by the window's title.
QString Caption(const QString& sTitle);

// A fixed border with a close box but without minimise and maximise buttons.
void MakeFixedDialog(QWidget* window);
// Centres the window on the screen it will appear on.
void CenterOnScreen(QWidget* window);
void SetBackground(QWidget* widget, const QColor& colour);
// White bold text on the dark blue windows.
void MakeWhiteBold(QWidget* label);
void MakeBold(QWidget* widget, int iPointSize = 0);

// What assistive technology reads for a control: its name in words and, for a list or a text box,
// what it holds.
void Describe(QWidget* control, const QString& sName, const QString& sDescription = QString());

// Shows every typed character as "*".
void HideCharacters(QLineEdit* txtBox);
// The box takes whatever is typed or pasted, however long, so that its check can refuse a text with
// its real length instead of the box cutting it silently.
void HoldAnyLength(QLineEdit* txtBox);

// The active window, so a new modal window stays above the one that opened it.
QWidget* ModalParent();

// The window's buttons in a column, from the top down.
QVBoxLayout* ButtonColumn(std::initializer_list<QPushButton*> buttons);
// The window's own layout, which sizes the window to what it holds; a margin below 0 keeps the
// style's.
QVBoxLayout* WindowLayout(QWidget* window, int iMarginTwips = -1);

// A logo drawn from its artwork (a resource) to fill its place.
QLabel* Logo(QWidget* parent, const QString& sName, const QString& sResource, const QRect& box);

// A plain-text label for data (names, subjects): it never takes what it shows for rich text.
QLabel* DataLabel(QWidget* parent, const QString& sObjectName);
// A button with its name and caption; never an auto-default button, so Enter in a text box cannot
// press it behind the user's back.
QPushButton* Button(QWidget* parent, const QString& sObjectName, const QString& sCaption);

// Lets a window see every key press and release before the control that has the focus does, so its
// keys work whichever control has the focus. onKey returns true when it has handled the key; the
// control then never sees it. Keys meant for another window (a message box it opened) never reach
// it. Lives as long as the window.
class clsKeyPreview : public QObject {
public:
    using KeyHandler = std::function<bool(QKeyEvent*)>;
    clsKeyPreview(QWidget* window, KeyHandler onKey);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    QWidget* mobjWindow;
    KeyHandler mOnKey;
};

// A dialog that sees every key press before the control that has the focus does, so its keys work
// whichever control has the focus: Enter presses OK, Esc presses Cancel and F1 opens the window's
// help page. Closing the window in any other way counts as Cancel.
class clsKeyPreviewDialog : public QDialog {
    Q_OBJECT
public:
    // What Enter and Esc do in a window.
    enum class Keys {
        OKAndCancel,
        // Enter goes to the button with the focus.
        CancelOnly,
        // A window with nothing to cancel: both close it as OK does.
        OKOnly
    };

    explicit clsKeyPreviewDialog(QWidget* parent = nullptr, Keys keys = Keys::OKAndCancel);

    // True until the window is confirmed.
    bool mbCancelPressed = true;

public slots:
    // Without more to do, OK confirms the window.
    virtual void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();

protected:
    // Closes the window as confirmed.
    void Confirm();
    // Enter presses OK only while OK could be clicked.
    virtual bool OKEnabled() const { return true; }
    // F1 opens this page; without one, F1 goes to the control.
    void SetHelpPage(const QString& sHelpFileName) { msHelpPage = sHelpFileName; }
    // What the account windows share: a fixed size on navy blue, with its name, caption and help page
    // (none where sHelpFileName is empty).
    void SetUpAccountWindow(const QString& sName, const QString& sCaption, const QString& sHelpFileName);
    // The OK, Cancel and Help buttons press cmdOK_Click (as the window overrides it) and the others.
    void ConnectButtons(QPushButton* ok, QPushButton* cancel, QPushButton* help);
    // Sizes the window to its contents, centres it and gives the user the normal pointer back.
    void ReadyToShow();
    void closeEvent(QCloseEvent* event) override;

private:
    // True when the window has handled the key; the control then never sees it.
    bool PreviewKeyPress(const QKeyEvent* event);

    Keys meKeys;
    QString msHelpPage;
    bool mbClosing = false;
};

bool IsEnter(const QKeyEvent* event);

} // namespace modWindows
