#pragma once

#include "ui/dialogs/modWindows.h"

class QLabel;
class QListWidget;
class QPushButton;

// Asks which folder memos are to be moved to.
class frmSelectMoveToFolder : public modWindows::clsKeyPreviewDialog {
    Q_OBJECT
public:
    explicit frmSelectMoveToFolder(QWidget* parent = nullptr);

    void SetUpForm(bool bOnlyOneMemo, const QString& sCurrentFolderName);

    // The chosen folder's name; empty until one is chosen.
    QString msFormSelected;

public slots:
    void cmdOK_Click() override;

protected:
    bool OKEnabled() const override;

private:
    QLabel* lblMessage;
    QListWidget* lstFolders;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
};

namespace modCommon {
// The chosen folder's name, or empty when the user cancelled.
QString GetMoveToFolder(bool bOnlyOneMemo, const QString& sCurrentFolderName);
} // namespace modCommon
