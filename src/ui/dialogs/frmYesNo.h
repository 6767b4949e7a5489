#pragma once

#include "ui/dialogs/modWindows.h"

class QLabel;
class QPushButton;

// A question answered with Yes or No, or, when it offers Cancel, put off by Cancel.
class frmYesNo : public modWindows::clsKeyPreviewDialog {
    Q_OBJECT
public:
    explicit frmYesNo(QWidget* parent = nullptr, bool bOffersCancel = false);

    void SetUpForm(const QString& sMessage, const QString& sFormCaption, bool bYesIsDefault);

    bool mbYesPressed = false;

private:
    QLabel* lblMessage;
    QPushButton* cmdYes;
    QPushButton* cmdNo;
    QPushButton* cmdCancel = nullptr;
};

namespace modCommon {
// True for Yes; bAnswerWhenClosed when the box was closed without an answer.
bool ShowYesNoBox(const QString& sMessage, const QString& sFormCaption, bool bYesIsDefault, bool bAnswerWhenClosed);

enum class YesNoCancel { Yes, No, Cancel };
// A question with Yes, No and Cancel, Yes the default; Esc or the close box count as Cancel.
YesNoCancel ShowYesNoCancelBox(QWidget* parent, const QString& sMessage, const QString& sFormCaption);
} // namespace modCommon
