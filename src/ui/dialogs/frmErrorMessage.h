#pragma once

#include "ui/dialogs/modWindows.h"

class QLabel;
class QListWidget;
class QPushButton;

// A message with a list of the items it is about.
class frmErrorMessage : public modWindows::clsKeyPreviewDialog {
    Q_OBJECT
public:
    explicit frmErrorMessage(QWidget* parent = nullptr);

    void SetUpForm(const QString& sMessage, const QStringList& sItemList);

private:
    QLabel* lblMessage;
    QListWidget* lstItems;
    QPushButton* cmdOK;
};

// Collects items (recipients a memo did not reach, drafts a move left in place) and shows them.
class clsInfoMessage {
public:
    void AddItem(const QString& sItem);
    void DisplayMessage(const QString& sMessage) const;
    int Count() const { return static_cast<int>(msItems.size()); }
    // 1-based, as the items were added.
    QString Item(int iIndex) const { return msItems.value(iIndex - 1); }

private:
    QStringList msItems;
};
