#pragma once

#include <QDialog>

class QColor;
class QKeyEvent;
class QLineEdit;
class QWidget;

// What every window of the program shares: twips, placement, colours and the keys a window sees
// before its controls.
namespace modWindows {

// Window sizes are designed in twips, 1440 to the logical inch of the screen.
int TwipsToPixels(double dTwips);
double PixelsToTwips(double dPixels);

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

// Shows every typed character as "*".
void HideCharacters(QLineEdit* txtBox);

// The active window, so a new modal window stays above the one that opened it.
QWidget* ModalParent();

// A dialog that sees every key press before the control that has the focus does.
class clsKeyPreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit clsKeyPreviewDialog(QWidget* parent = nullptr);

protected:
    // True when the window has handled the key; the control then never sees it.
    virtual bool PreviewKeyPress(QKeyEvent* event) = 0;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

bool IsEnter(const QKeyEvent* event);

} // namespace modWindows
