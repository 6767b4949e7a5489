/*
 * Asks which folder the selected memos are to be moved to. SetUpForm lists the user's folders,
 * leaving out the new, draft and trash folders and the folder the memos are in now. OK is enabled
 * only while a folder is selected. OK or a double click stores the selected name in msFormSelected
 * and confirms the dialog. GetMoveToFolder returns a scripted answer when there is one, and
 * otherwise runs the dialog modally and returns msFormSelected.
 */
#include "ui/dialogs/frmSelectMoveToFolder.h"

#include "model/ModelGlobals.h"
#include "model/clsFolders.h"
#include "model/clsUser.h"
#include "startup/clsUserInterface.h"
#include "ui/dialogs/modScriptedAnswers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using modWindows::TwipsToPixels;

frmSelectMoveToFolder::frmSelectMoveToFolder(QWidget* parent)
    : clsKeyPreviewDialog(parent), lblMessage(modWindows::DataLabel(this, QStringLiteral("lblMessage"))),
      lstFolders(new QListWidget(this)), cmdOK(modWindows::Button(this, QStringLiteral("cmdOK"), tr("&OK"))),
      cmdCancel(modWindows::Button(this, QStringLiteral("cmdCancel"), tr("&Cancel"))) {
    setObjectName(QStringLiteral("frmSelectMoveToFolder"));
    setWindowTitle(modWindows::Caption(QStringLiteral("Select Folder To Move To")));
    modWindows::MakeFixedDialog(this);
    lblMessage->setWordWrap(true);
    lstFolders->setObjectName(QStringLiteral("lstFolders"));
    modWindows::Describe(lstFolders, tr("Folders"), tr("Your folders; choose the one to move to"));
    lstFolders->setFixedSize(TwipsToPixels(3600), TwipsToPixels(2700));
    // With sorting off, the folders keep the order in which the user's folder collection holds
    // them.
    lstFolders->setSortingEnabled(false);
    cmdOK->setEnabled(false);
    for (QPushButton* button : {cmdOK, cmdCancel}) {
        button->setFixedWidth(TwipsToPixels(1200));
    }
    // A folder picked by a click or from the keyboard can be confirmed.
    connect(lstFolders, &QListWidget::itemSelectionChanged, this,
            [this] { cmdOK->setEnabled(!lstFolders->selectedItems().isEmpty()); });
    // A double click goes through the same handler as OK, which checks again that an item is
    // selected.
    connect(lstFolders, &QListWidget::itemDoubleClicked, this, &frmSelectMoveToFolder::cmdOK_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmSelectMoveToFolder::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelectMoveToFolder::cmdCancel_Click);

    auto* row = new QHBoxLayout;
    row->addWidget(lstFolders);
    row->addLayout(modWindows::ButtonColumn({cmdOK, cmdCancel}));
    QVBoxLayout* layout = modWindows::WindowLayout(this);
    layout->addWidget(lblMessage);
    layout->addLayout(row);
}

void frmSelectMoveToFolder::SetUpForm(bool bOnlyOneMemo, const QString& sCurrentFolderName) {
    lblMessage->setText(bOnlyOneMemo ? tr("Please select a folder to move the memo to:")
                                     : tr("Please select a folder to move the selected memos to:"));
    if (gobjUser) {
        const clsFolders& folders = gobjUser->UsersFolders();
        // The folder collection is indexed from 1 to Count inclusive.
        for (int i = 1; i <= folders.Count(); ++i) {
            const QString& name = folders.Item(i)->Name();
            // The special folders and the current folder are left out, so only folders that can
            // receive the memos are offered.
            if (name != kNewMemosFolder && name != kDraftMemosFolder && name != kTrashFolder &&
                name != sCurrentFolderName)
                lstFolders->addItem(name);
        }
    }
    // No entry is current until one is picked, so none looks chosen and the first arrow key goes to
    // the first entry.
    lstFolders->setCurrentIndex(QModelIndex());
    lstFolders->setFocus();
    ReadyToShow();
}

void frmSelectMoveToFolder::cmdOK_Click() {
    const QList<QListWidgetItem*> selected = lstFolders->selectedItems();
    // With nothing selected, the dialog stays open and msFormSelected stays empty.
    if (selected.isEmpty())
        return;
    // A list widget allows one selection by default, so the first selected item is the chosen
    // folder.
    msFormSelected = selected.first()->text();
    Confirm();
}

bool frmSelectMoveToFolder::OKEnabled() const {
    return cmdOK->isEnabled();
}

namespace modCommon {
QString GetMoveToFolder(bool bOnlyOneMemo, const QString& sCurrentFolderName) {
    // A scripted answer is used up here, and the dialog is not shown.
    if (const auto scripted = modScriptedAnswers::TakeMoveToFolder())
        return *scripted;
    frmSelectMoveToFolder window(modWindows::ModalParent());
    window.SetUpForm(bOnlyOneMemo, sCurrentFolderName);
    window.exec();
    // Empty unless OK was handled with a folder selected, since msFormSelected starts empty.
    return window.msFormSelected;
}
} // namespace modCommon
