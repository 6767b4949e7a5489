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

public slots:
    void cmdOK_Click() override;
    void cmdCreateNewUser_Click();

protected:
    bool OKEnabled() const override;

private:
    void Choose(const QString& sUserID);

    bool mbUsersSorted = false;
    QLabel* lblMessage;
    QTreeWidget* lvUsers;
    QPushButton* cmdOK;
    QPushButton* cmdCreateNewUser;
    QPushButton* cmdCancel;
    QPushButton* cmdHelp;
};
