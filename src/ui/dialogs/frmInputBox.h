#pragma once

#include "common/TextRules.h"
#include "ui/dialogs/modWindows.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Asks the user for one line of text.
class frmInputBox : public modWindows::clsKeyPreviewDialog {
    Q_OBJECT
public:
    explicit frmInputBox(QWidget* parent = nullptr);

    void SetUpForm(const QString& sMessage, const QString& sFieldName, const QString& sFormCaption,
                   const clsTextRules& rules, bool bHideCharacters, const QString& sDefaultValue);

    QString msFieldValue;

public slots:
    void cmdOK_Click() override;

private:
    clsTextRules mobjRules;
    QLabel* lblMessage;
    QLabel* lblFieldName;
    QLineEdit* txtFieldValue;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
};

namespace modCommon {

// Checks the box's text; on a refusal the user has been told why and the box has the focus with
// its text selected.
bool ValidateTextBox(QLineEdit* txtBox, const clsTextRules& rules);
bool ValidateTextBox(QLineEdit* txtBox, const QString& sTextboxName, int iMaxCharacters, bool bAllowEmptyString,
                     bool bAllowCharaceters, bool bAllowNumbers, bool bAllowBothTypesOfBrackets, bool bAllowHyphens,
                     bool bAllowUnderscores, bool bAllowSpaces, bool bAllowApostrophees, bool bAllowAmpersands,
                     bool bAllowOther);

// True with the accepted text in sValue; false with sValue empty when the user cancelled.
bool ShowInputBox(QString& sValue, const QString& sMessage, const QString& sFieldName, const QString& sFormCaption,
                  const clsTextRules& rules, bool bHideCharacters, const QString& sDefaultValue);
bool ShowInputBox(QString& sValue, const QString& sMessage, const QString& sFieldName, const QString& sFormCaption,
                  const QString& sTextboxName, int iMaxCharacters, bool bAllowEmptyString, bool bAllowCharaceters,
                  bool bAllowNumbers, bool bAllowBothTypesOfBrackets, bool bAllowHyphens, bool bAllowUnderscores,
                  bool bAllowSpaces, bool bAllowApostrophees, bool bAllowAmpersands, bool bAllowOther,
                  bool bHideCharacters, const QString& sDefaultValue);

} // namespace modCommon
