// The folder pane: choosing a folder and the five folder commands.
#include "ui/main/frmMain.h"

#include "common/TextRules.h"
#include "common/modErrorHandling.h"
#include "model/ModelGlobals.h"
#include "model/clsFolders.h"
#include "model/clsMemos.h"
#include "startup/StartupGlobals.h"
#include "startup/clsUserInterface.h"
#include "ui/dialogs/frmInputBox.h"
#include "ui/dialogs/frmYesNo.h"
#include "ui/find/frmFind.h"
#include "ui/main/MainWindowRules.h"
#include "ui/memo/modMemoWindows.h"

#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

namespace {
clsTextRules FolderNameRules(const QString& sTextboxName) {
    clsTextRules rules;
    rules.sTextboxName = sTextboxName;
    rules.iMaxCharacters = 22;
    rules.bAllowCharaceters = true;
    rules.bAllowNumbers = true;
    rules.bAllowHyphens = true;
    rules.bAllowUnderscores = true;
    rules.bAllowSpaces = true;
    return rules;
}

const QString kFolderNameField = QStringLiteral("New Folder Name");

QString AlreadyAFolder(const QString& sName) {
    return QStringLiteral("There is already a folder called '") + sName + '\'';
}

// The user's own folders in the order they are shown.
std::vector<clsFolder*> OwnFoldersInOrder() {
    std::vector<clsFolder*> own;
    for (int i = 1; i <= gobjFolders->Count(); ++i)
        if (gobjFolders->Item(i)->OrderIndex() != 0)
            own.push_back(gobjFolders->Item(i));
    std::sort(own.begin(), own.end(),
              [](const clsFolder* a, const clsFolder* b) { return a->OrderIndex() < b->OrderIndex(); });
    return own;
}

// Two folders with one order number (left by a crash between two renames, or by two copies of the
// program creating folders at once) could not exchange their numbers; they get distinct ones first.
void GiveDistinctOrderNos() {
    const std::vector<clsFolder*> own = OwnFoldersInOrder();
    std::vector<qint32> numbers;
    for (const clsFolder* folder : own)
        numbers.push_back(folder->OrderNo());
    const std::vector<qint32> distinct = modMainRules::DistinctOrderNos(numbers);
    for (size_t i = 0; i < own.size(); ++i)
        if (distinct[i] != numbers[i])
            gobjFolders->RenameFolder(own[i]->Name(), own[i]->Name(), distinct[i]);
}
} // namespace

void frmMain::lstFolders_Click() {
    glIdleMinutes = 0;
    const QListWidgetItem* entry = lstFolders->currentItem();
    if (!entry)
        return;
    // Asked for while another folder is read (by the desktop, between the status window's events):
    // refused, so the folder highlighted stays the one read and then shown.
    if (ReadingFolder()) {
        HighlightFolder(msFolderBeingRead);
        return;
    }
    const QString name = entry->text();
    if (name != gsCurrentFolder) {
        // The folder shown changes in one step once its memos are read: while they are read, all
        // that acts on the folder shown still finds the previous one whole.
        clsFolder* folder = gobjFolders->Item(name);
        clsMemos& memos = ReadFolder(folder);
        gsCurrentFolder = name;
        gobjFolder = folder;
        gobjMemos = &memos;
        // Renamed or removed by another copy of the program: the folders are listed as they are now.
        if (gobjFolder->Gone()) {
            RefreshFolderList();
            return;
        }
        RefreshMemoList();
        RefreshFolderControls();
    }
    txtSelectedMemoContent->clear();
    RefreshControls();
}

clsMemos& frmMain::ReadFolder(clsFolder* objFolder) {
    const bool outermost = !ReadingFolder();
    if (outermost)
        msFolderBeingRead = objFolder->Name();
    // Also where the read ends early (the store out of reach): other folders can be chosen again.
    const auto ended = qScopeGuard([this, outermost] {
        if (!outermost)
            return;
        msFolderBeingRead.clear();
        if (mbShowNewMemosPending) {
            mbShowNewMemosPending = false;
            // After the command that read the folder has ended.
            QTimer::singleShot(0, this, &frmMain::ShowNewMemos);
        }
    });
    return objFolder->RefreshMemos();
}

void frmMain::HighlightFolder(const QString& sFolderName) {
    const QList<QListWidgetItem*> entries = lstFolders->findItems(sFolderName, Qt::MatchExactly);
    if (entries.isEmpty())
        return;
    const QSignalBlocker blocker(lstFolders);
    lstFolders->setCurrentItem(entries.first());
}

void frmMain::RefreshFolderList() {
    // Listed before anything held changes: a store out of reach leaves the folders as they were.
    clsFolders listed;
    listed.SetUpNonDefaultFolders(gsUserID);
    const QString shown = gsCurrentFolder;
    gobjFolder = nullptr;
    gobjMemos = nullptr;
    gsCurrentFolder.clear();
    for (int i = gobjFolders->Count(); i >= 1; --i)
        if (gobjFolders->Item(i)->OrderIndex() != 0)
            gobjFolders->Remove(i);
    for (int i = 1; i <= listed.Count(); ++i)
        gobjFolders->Add(listed.Item(i)->Name(), listed.Item(i)->OrderIndex(), listed.Item(i)->OrderNo());
    {
        const QSignalBlocker blocker(lstFolders);
        lstFolders->clear();
        int row = 0;
        for (int i = 1; i <= gobjFolders->Count(); ++i) {
            lstFolders->addItem(gobjFolders->Item(i)->Name());
            if (gobjFolders->Item(i)->Name() == shown)
                row = i - 1;
        }
        lstFolders->setCurrentRow(row);
    }
    // Results in a folder another copy renamed stay under its old name: opening one says so.
    if (mfrmFind)
        mfrmFind->FoldersChanged(QString(), QString());
    lstFolders_Click();
}

void frmMain::RefreshFolderControls() {
    const modMainRules::FolderButtons buttons = modMainRules::FolderButtonStates(
        gobjFolder ? gobjFolder->OrderIndex() : 0, gobjFolders->GetHighestOrderIndex());
    cmdCreateNewFolder->setEnabled(buttons.CreateNewFolder);
    cmdRenameFolder->setEnabled(buttons.RenameFolder);
    cmdDeleteFolder->setEnabled(buttons.DeleteFolder);
    cmdMoveFolderUp->setEnabled(buttons.MoveFolderUp);
    cmdMoveFolderDown->setEnabled(buttons.MoveFolderDown);
}

bool frmMain::AskFolderName(QString& sName, const QString& sMessage, const QString& sCaption, const QString& sRulesName,
                            const QString& sCurrentName) {
    const clsTextRules rules = FolderNameRules(sRulesName);
    QString proposed = sName;
    for (;;) {
        QString typed;
        if (!modCommon::ShowInputBox(typed, sMessage, kFolderNameField, sCaption, rules, false, proposed))
            return false;
        sName = modMainRules::FolderNameForUse(typed);
        // Blanks alone pass the box's check, but name nothing.
        if (sName.isEmpty()) {
            modCommon::ShowInfoMessage(modCommon::TextRefusal(sName, rules));
            proposed = typed;
            continue;
        }
        const bool sameFolder = !sCurrentName.isEmpty() && sName.compare(sCurrentName, Qt::CaseInsensitive) == 0;
        if (sameFolder || !gobjFolders->Item(sName))
            return true;
        modCommon::ShowInfoMessage(AlreadyAFolder(sName));
        proposed = sName;
    }
}

void frmMain::cmdCreateNewFolder_Click() {
    glIdleMinutes = 0;
    QString name;
    if (AskFolderName(name, QStringLiteral("Please enter the name of the new folder:"),
                      QStringLiteral("Create New Folder"), kFolderNameField, QString())) {
        clsFolder* folder =
            gobjFolders->Add(name, gobjFolders->GetHighestOrderIndex() + 1, gobjFolders->GetHighestOrderNo() + 1);
        bool made = false;
        try {
            made = folder->Create(gsUserID);
        } catch (const modErrorHandling::clsStoreUnreachable&) {
            // Not made: the name stays free.
            gobjFolders->Remove(name);
            throw;
        }
        if (!made) {
            RefreshFolderList();
            return;
        }
        const QSignalBlocker blocker(lstFolders);
        lstFolders->addItem(name);
        RefreshFolderControls();
    }
    RefreshControls();
}

void frmMain::cmdRenameFolder_Click() {
    glIdleMinutes = 0;
    QString name = gobjFolder->Name();
    if (AskFolderName(name, QStringLiteral("Please enter the new name for the folder:"),
                      QStringLiteral("Rename Folder"), QStringLiteral("new folder name"), gobjFolder->Name()) &&
        name.compare(gobjFolder->Name(), Qt::CaseInsensitive) != 0) {
        if (!gobjFolders->RenameFolder(gobjFolder->Name(), name, 0)) {
            RefreshFolderList();
            return;
        }
        const QString oldName = gsCurrentFolder;
        lstFolders->currentItem()->setText(name);
        gsCurrentFolder = name;
        if (mfrmFind)
            mfrmFind->FoldersChanged(oldName, name);
    }
    RefreshControls();
}

void frmMain::cmdDeleteFolder_Click() {
    glIdleMinutes = 0;
    const int rows = lvMemos->topLevelItemCount();
    if (rows > 0 &&
        !modCommon::ShowYesNoBox(QStringLiteral("If you delete this folder, all the files in the folder will be sent "
                                                "to the 'Trash' folder - Are you sure you want to delete this folder?"),
                                 QStringLiteral("Delete Folder"), false, false)) {
        RefreshControls();
        return;
    }
    for (int i = 0; i < rows; ++i) {
        QString toFolder;
        QString fileName;
        // A memo held open on another machine keeps the folder, which then stays.
        if (!DeleteMemoItem(lvMemos->topLevelItem(0), toFolder, fileName, QString())) {
            RefreshControls();
            return;
        }
    }
    if (!gobjFolder->RemoveDirectory()) {
        RefreshFolderList();
        return;
    }
    const QString name = gobjFolder->Name();
    // Nothing may point into the folder once the collection lets it go.
    gobjFolder = nullptr;
    gobjMemos = nullptr;
    gsCurrentFolder.clear();
    gobjFolders->Remove(name);

    {
        const QSignalBlocker blocker(lstFolders);
        const int row = lstFolders->currentRow();
        delete lstFolders->takeItem(row);
        lstFolders->setCurrentRow(std::min(row, lstFolders->count() - 1));
    }
    lstFolders_Click();
}

void frmMain::cmdMoveFolderUp_Click() {
    MoveFolder(-1);
}

void frmMain::cmdMoveFolderDown_Click() {
    MoveFolder(+1);
}

void frmMain::MoveFolder(int iBy) {
    glIdleMinutes = 0;
    const int row = lstFolders->currentRow();
    const int otherRow = row + iBy;
    clsFolder* moved = gobjFolder;
    clsFolder* other = gobjFolders->Item(lstFolders->item(otherRow)->text());
    if (moved->OrderNo() == other->OrderNo())
        GiveDistinctOrderNos();

    const qint32 movedIndex = moved->OrderIndex();
    const qint32 otherIndex = other->OrderIndex();
    moved->SetOrderIndex(otherIndex);
    other->SetOrderIndex(movedIndex);
    const qint32 movedNo = moved->OrderNo();
    const qint32 otherNo = other->OrderNo();
    // Another copy of the program moving or renaming these folders at the same time wins; the list
    // then shows the folders as that copy left them.
    bool renamed = false;
    try {
        renamed = gobjFolders->RenameFolder(moved->Name(), moved->Name(), otherNo) &&
                  gobjFolders->RenameFolder(other->Name(), other->Name(), movedNo);
    } catch (const modErrorHandling::clsStoreUnreachable&) {
        // Out of reach between the two renames: the first is taken back where the store answers
        // again at once; otherwise the two numbers are made distinct at the next move.
        moved->SetOrderIndex(movedIndex);
        other->SetOrderIndex(otherIndex);
        if (moved->OrderNo() != movedNo)
            modMemoWindows::RunReachingStore(
                [moved, movedNo] { gobjFolders->RenameFolder(moved->Name(), moved->Name(), movedNo); }, false);
        throw;
    }
    if (!renamed) {
        RefreshFolderList();
        return;
    }

    // The two entries change places; the moved folder stays the one chosen and shown.
    {
        const QSignalBlocker blocker(lstFolders);
        lstFolders->item(otherRow)->setText(moved->Name());
        lstFolders->item(row)->setText(other->Name());
        lstFolders->setCurrentRow(otherRow);
    }
    if (mfrmFind)
        mfrmFind->FoldersChanged(QString(), QString());
    RefreshFolderControls();
    RefreshControls();
}
