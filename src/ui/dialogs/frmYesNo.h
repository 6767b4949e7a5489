#pragma once

#include "ui/dialogs/modWindows.h"

class QLabel;
class QPushButton;

// A question answered with Yes or No.
class frmYesNo : public modWindows::clsKeyPreviewDialog {
    Q_OBJECT
public:
    explicit frmYesNo(QWidget* parent = nullptr);

    void SetUpForm(const QString& sMessage, const QString& sFormCaption, bool bYesIsDefault);

    bool mbYesPressed = false;

private:
    QLabel* lblMessage;
    QPushButton* cmdYes;
    QPushButton* cmdNo;
};

namespace modCommon {
// True for Yes; bAnswerWhenClosed when the box was closed without an answer.
bool ShowYesNoBox(const QString& sMessage, const QString& sFormCaption, bool bYesIsDefault, bool bAnswerWhenClosed);
} // namespace modCommon
