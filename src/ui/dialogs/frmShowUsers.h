/*
 * Declares the list of the group's accounts; the caller constructs it, then calls SetUpForm to
 * fill it before use.
 */
#pragma once

#include "ui/dialogs/modWindows.h"

class QLabel;
class QPushButton;
class QTreeWidget;

// Every account of the user group.
class frmShowUsers : public modWindows::clsKeyPreviewDialog {
    Q_OBJECT
public:
    explicit frmShowUsers(QWidget* parent = nullptr);

    void SetUpForm();

private:
    bool mbUsersSorted = false;
    QLabel* lblMessage;
    QTreeWidget* lvUsers;
    QPushButton* cmdOK;
};
