#pragma once

#include "ui/dialogs/modWindows.h"

class QLabel;
class QPushButton;
class QTreeWidget;

// Lets the user pick an account and prove it with its password, or ask for a new account.
class frmSelectUser : public modWindows::clsKeyPreviewDialog {
    Q_OBJECT
public:
    explicit frmSelectUser(QWidget* parent = nullptr);

    void SetUpForm();

    QString msUserID;
    bool mbCancelPressed = true;

public slots:
    void cmdOK_Click();
    void cmdCreateNewUser_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();

protected:
    bool PreviewKeyPress(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Choose(const QString& sUserID);

    bool mbUsersSorted = false;
    bool mbClosing = false;
    QLabel* lblMessage;
    QTreeWidget* lvUsers;
    QPushButton* cmdOK;
    QPushButton* cmdCreateNewUser;
    QPushButton* cmdCancel;
    QPushButton* cmdHelp;
};
