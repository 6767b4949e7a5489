#pragma once

#include "ui/dialogs/modWindows.h"

#include <vector>

class clsRaiseMemoEvents;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The user's preferences: font sizes, new-memo checks, trash emptying and refreshing of the other
// users' information; also looks for new memos at once and changes the memo storage directory.
class frmOptions : public modWindows::clsKeyPreviewDialog {
    Q_OBJECT
public:
    explicit frmOptions(QWidget* parent = nullptr);

    // Fills the boxes with their choices and selects the current settings.
    void SetUpForm();

    // The memo event hub; set by the opener before SetUpForm.
    clsRaiseMemoEvents* mEventsObj = nullptr;

public slots:
    // Makes every setting shown the current one and writes all of them, changed or not.
    void cmdOK_Click() override;
    void cmdCheckForNewMemos_Click();
    // A new memo storage directory takes effect at the next start, so the program ends after it.
    void cmdMemoStorage_Click();

private:
    void EnableRefreshMinutes(bool bEnabled);

    QGroupBox* frmMainScreen;
    QComboBox* cmbFolderFont;
    QComboBox* cmbMemoListFont;
    QComboBox* cmbContentFont;
    QGroupBox* frmMessageScreen;
    QComboBox* cmbToFont;
    QComboBox* cmbSubjectFont;
    QComboBox* cmbMsgContentFont;
    QGroupBox* frmNewMemos;
    QGroupBox* frmOnOff;
    QRadioButton* optMailNotificationON;
    QRadioButton* optMailNotificationOFF;
    QComboBox* cmbNewMemosInterval;
    QComboBox* cmbAnnounceWith;
    QPushButton* cmdCheckForNewMemos;
    QGroupBox* frmTrash;
    QComboBox* cmbTrashDays;
    QGroupBox* frmRefreshUsers;
    QGroupBox* frmRefreshUsersOnOff;
    QRadioButton* optRefreshUsersON;
    QRadioButton* optRefreshUsersOFF;
    QComboBox* cmbRefreshMinutes;
    QLabel* lblUsers1;
    QLabel* lblUsers2;
    QLabel* lblusers3;
    QPushButton* cmdMemoStorage;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdHelp;
};
