#pragma once

#include "ui/dialogs/modWindows.h"

#include <QPersistentModelIndex>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

// Lets the user choose the memo storage directory.
class frmSelectDirectory : public modWindows::clsKeyPreviewDialog {
    Q_OBJECT
public:
    explicit frmSelectDirectory(QWidget* parent = nullptr);

    void SetUpForm(const QString& sMessage, const QString& sDefaultDirectory);

    // The accepted directory, ending with "/"; empty when the window was closed without a choice.
    QString msDirectorySelected;

    // The places a share is picked from: the file-system root, the home directory and the mounted
    // network file systems.
    static QStringList Places();

public slots:
    void cmdOK_Click() override;
    void drvDrive_Change();

private:
    void PointDirectoryAt(const QString& sPlace);
    // Opens the tree at sDirectory, or at the nearest directory above it that exists, under the
    // place that holds it.
    void OpenTreeAt(const QString& sDirectory);
    void dirDirectory_Change();
    void RefuseEntry(const QString& sMessage);

    QString msLastDrive;
    // The proposal opened in the tree, kept in view while the tree fills.
    QPersistentModelIndex mScrollTarget;
    QLabel* lblMessage;
    QLineEdit* txtSelectedDirectory;
    QComboBox* drvDrive;
    QTreeView* dirDirectory;
    QFileSystemModel* mobjDirectories;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdHelp;
};
