// The Find command: the search window beside the main window, and opening what it found.
#include "ui/main/frmMain.h"

#include "model/ModelGlobals.h"
#include "model/clsMemo.h"
#include "startup/StartupGlobals.h"
#include "store/DateText.h"
#include "ui/dialogs/modListView.h"
#include "ui/find/frmFind.h"
#include "ui/main/MainWindowRules.h"

#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

namespace {
// The main window as the search window sees it.
class clsMainFindHost final : public clsFindHost {
public:
    explicit clsMainFindHost(frmMain& main) : mMain(main) {}

    QString CurrentFolder() const override { return gsCurrentFolder; }

    RowTexts Texts(const SearchHit& hit) const override {
        RowTexts texts;
        QDate date;
        QTime time;
        if (modDateText::ParseDateParts(hit.MemoDate, date, time)) {
            texts.Date = modMainRules::DisplayDate(date, time, QLocale::system());
            texts.SortDate = modMainRules::SortDate(date, time);
        }
        // The memo list's own text, from a memo holding what it looks at.
        clsMemo memo;
        memo.SetFrom(hit.From);
        memo.SetToUsers(hit.ToUsers);
        memo.SetDraft(hit.Draft);
        texts.ToFrom = mMain.GetToFrom(&memo);
        return texts;
    }

    bool OpenMemo(const QString& sFolderName, const QString& sFileName) override {
        bool opened = false;
        mMain.WithinReach([&] { opened = mMain.OpenMemoInFolder(sFolderName, sFileName); });
        return opened;
    }

private:
    frmMain& mMain;
};
} // namespace

void frmMain::ConnectFind() {
    // Ctrl+F is one of the keys the window sees first (PreviewKey).
    connect(cmdFind, &QPushButton::clicked, this, Reaching(&frmMain::cmdFind_Click));
}

void frmMain::cmdFind_Click() {
    glIdleMinutes = 0;
    if (!mfrmFind) {
        mFindHost = std::make_shared<clsMainFindHost>(*this);
        mfrmFind = new frmFind(*mFindHost, pobjRaiseMemoEvents, this);
        mfrmFind->SetUpForm();
    }
    mfrmFind->ShowAndFocus();
}

bool frmMain::OpenMemoInFolder(const QString& sFolderName, const QString& sFileName) {
    glIdleMinutes = 0;
    const QList<QListWidgetItem*> entries = lstFolders->findItems(sFolderName, Qt::MatchExactly);
    if (entries.isEmpty())
        return false;
    // Chosen as a click on the folder chooses it; the folder shown already stays as it is.
    lstFolders->setCurrentItem(entries.first());
    if (gsCurrentFolder != sFolderName)
        return false;
    QTreeWidgetItem* row = MemoRow(sFileName);
    if (!row) {
        RefreshControls();
        return false;
    }
    activateWindow();
    raise();
    lvMemos->clearSelection();
    lvMemos->setCurrentItem(row);
    row->setSelected(true);
    modCommon::SetDropHighlight(lvMemos, row);
    lvMemos->scrollToItem(row);
    RefreshControls();
    lvMemos_DblClick();
    return true;
}
