#pragma once

#include "ui/dialogs/modWindows.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The details of an account: entered for a new one, changed for the user's own.
class frmUpdateUserInfo : public modWindows::clsKeyPreviewDialog {
    Q_OBJECT
public:
    explicit frmUpdateUserInfo(QWidget* parent = nullptr);

    void SetUpForm(const QString& sMessage, const QString& sUserID, const QString& sFullName,
                   const QString& sTelephoneNumber, bool bFirstTime);

    QString msFullName;
    QString msTelephoneNumber;
    // Empty when the user left the password unchanged.
    QString msPassword;

public slots:
    void cmdOK_Click() override;

private:
    bool mbFirstTime = true;
    QLabel* lblMessage;
    QLabel* lblUserID;
    QLabel* lblActualUserID;
    QLabel* lblFullName;
    QLabel* lblTelephoneNumber;
    QLabel* lblPassword;
    QLineEdit* txtFullName;
    QLineEdit* txtTelephoneNumber;
    QLineEdit* txtPassword;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdHelp;
};
