#pragma once

#include "ui/dialogs/modWindows.h"

class QPushButton;
class QTextEdit;

// The message window: information messages and the report of a fatal error.
class frmMessage : public modWindows::clsKeyPreviewDialog {
    Q_OBJECT
public:
    explicit frmMessage(QWidget* parent = nullptr);

    // Fills the window and sizes it to the message.
    void SetUpForm(const QString& sMessage);

    // Heights in twips for a message shown on iLines lines: the text box and the window.
    static int MessageBoxHeight(int iLines);
    static int WindowHeight(int iLines);

private:
    int DisplayedLines() const;

    QTextEdit* rtfMessage;
    QPushButton* cmdOK;
};

namespace modCommon {
// Shows the message with the caption "Kelvanote - ERROR" and waits until it is closed.
void ShowErrorMessage(const QString& sMessage);
// Shows the message with the caption "Kelvanote - Information" and waits until it is closed.
void ShowMessageWindow(const QString& sMessage);
} // namespace modCommon
