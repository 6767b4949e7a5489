#pragma once

#include "ui/main/MainLayout.h"

#include <QHash>
#include <QLocale>
#include <QWidget>
#include <functional>
#include <memory>

class QFrame;
class QKeyEvent;
class QLabel;
class QListWidget;
class QMessageBox;
class QPushButton;
class QTextEdit;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class clsDesktopNotifier;
class clsFolder;
class clsMemo;
class clsMemos;
class clsNewMemoWatcher;
class clsRaiseMemoEvents;
class clsFindHost;
class frmFind;
class clsTrayIcon;

// The program's one non-modal window: the folder pane, the memo list with its preview, the command
// buttons and the two timers that look for new memos and reload the accounts.
class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    void SetUpForm();
    void UpdateMainFormCaption();

    // The one memo event hub of the run; the main window owns it and handles its events.
    clsRaiseMemoEvents* pobjRaiseMemoEvents = nullptr;
    bool mbDraggingSplitter = false;
    // The user has been told that the memo storage directory cannot be reached, and it still cannot.
    bool mbToldUnreachable = false;
    // The user has been told that the share does not keep memo dates.
    bool mbToldDatesDropped = false;
    bool mbMemoListSorted = false;
    qint32 mlSelIndex = 0;

    // The panes as the resize arithmetic and the splitter last placed them.
    const modMainLayout::MemoPaneTwips& Panes() const { return mPanes; }

    // Memo list.
    void RefreshMemoList();
    // After another copy of the program moved what the user acted on: the folder shown is read again
    // and listed with the selection and sort order kept, and the folder list when a folder has gone.
    void RefreshIfMovedByAnotherCopy();
    // Reads the user's own folders again, keeping the folder shown where it still exists.
    void RefreshFolderList();
    void AddMemoToList(clsMemo* objMemo);
    QString GetToFrom(clsMemo* objMemo) const;
    qint32 GetSelMemoSount() const;
    QTreeWidgetItem* FindFirstSelMemo(bool& bNoMore);
    QTreeWidgetItem* FindNextSelMemo(bool& bNoMore);
    void RefreshControls();
    // The row of the memo keyed sFileName, found through a hash.
    QTreeWidgetItem* MemoRow(const QString& sFileName) const;

    // Moves a memo to sToFolderName ("[Trash]" when empty) or, from "[Trash]", deletes it; see the
    // definition for the in-out arguments.
    // False when the memo stays where it is (held open on another machine; the user was told).
    bool DeleteMemoItem(QTreeWidgetItem* objItem, QString& sToFolderName, QString& sFileName,
                        const QString& sFolderName);

    // Opens the compose window: on the draft of the current row, as a reply or forward of
    // objMemoToBeBasedUpon, or for a new memo.
    void BringUpNewMemoScreen(bool bEditSelectedDraft, clsMemo* objMemoToBeBasedUpon, bool bReplyToSender,
                              bool bReplyToAll, bool bForward);

    // Shows the folder sFolderName with the memo sFileName selected and opens it as a double click on
    // its row does (the search window opens its results so); false when either is no longer there.
    bool OpenMemoInFolder(const QString& sFolderName, const QString& sFileName);

    // Runs a command of the user's that reaches the store. Where the store goes out of reach meanwhile
    // the command ends there, the user is told, and the window shows again what it showed; false then.
    bool WithinReach(const std::function<void()>& command);

    // Timers; public so that a run of minutes can be played without waiting for them.
    void KelvanoteTimer_Timer();
    void RefreshUsersTimer_Timer();
    void DoCheckForNewMemos(bool bAlwaysNotifyUsers);
    void RefreshMemosWithNewNames();
    // The timer's check, asked for between ticks (by the directory watcher, the tray's menu): it
    // keeps the timers' busy rule and answers false when it could not run now.
    bool CheckForNewMemosNow(bool bAlwaysNotifyUsers);

    // The desktop's side (frmMainDesktop.cpp): raises the window and, unless a modal window is
    // open over it, shows "[New Memos]".
    void ShowNewMemos();
    clsNewMemoWatcher* NewMemoWatcher() const { return mobjWatcher; }
    // Nothing where the desktop has no tray.
    clsTrayIcon* TrayIcon() const { return mobjTray; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The slot for a signal that runs a command WithinReach: nothing thrown for an unreachable store
    // passes into the event loop.
    template <typename... Args> auto Reaching(void (frmMain::*command)(Args...)) {
        return [this, command](Args... args) { WithinReach([&] { (this->*command)(args...); }); };
    }
    // A look the timers make on their own (new memos, the accounts): a store out of reach is said once
    // until it can be reached again; false then.
    bool LookWithinReach(const std::function<void()>& command);

    // Window, layout and keys.
    void CreateControls();
    void Form_Resize();
    // Places the buttons, frames and logos by the design's twips, grown where a caption or a folder
    // name needs more room, and sets the window's smallest size to hold them.
    void ArrangeControls();
    void PlacePanes();
    void ApplyFonts();
    void EnableRefreshUsersTimer();
    bool PreviewKey(QKeyEvent* event);
    void cmdExit_Click();
    void cmdHelp_Click();
    void lblSplitter_MouseDown(Qt::MouseButton button);
    void lblSplitter_MouseMove(double dX, double dY);
    void lblSplitter_MouseUp();

    // Folder pane.
    void lstFolders_Click();
    void RefreshFolderControls();
    void cmdCreateNewFolder_Click();
    void cmdRenameFolder_Click();
    void cmdDeleteFolder_Click();
    void cmdMoveFolderUp_Click();
    void cmdMoveFolderDown_Click();
    void MoveFolder(int iBy);
    // Reads a folder's memos when it needs it. The status window lets events run meanwhile; until
    // the read has ended no other folder is chosen and no check for new memos runs.
    clsMemos& ReadFolder(clsFolder* objFolder);
    bool ReadingFolder() const { return !msFolderBeingRead.isEmpty(); }
    // Highlights the entry of sFolderName without choosing it anew.
    void HighlightFolder(const QString& sFolderName);
    // A folder name typed in the input box; false when the user cancelled.
    bool AskFolderName(QString& sName, const QString& sMessage, const QString& sCaption, const QString& sRulesName,
                       const QString& sCurrentName);

    // Memo list.
    void ConnectMemoList();
    // A row of the memo list for the memo, not yet in the list.
    QTreeWidgetItem* MakeMemoRow(clsMemo* objMemo, const QLocale& locale);
    void RemoveMemoRow(const QString& sFileName);
    clsMemo* MemoOfRow(const QTreeWidgetItem* row) const;
    void SortMemoList();
    // The date and the correspondent columns as wide as their texts at the list's font; the subject
    // takes the rest.
    void FitMemoColumns();
    // The correspondent column as wide as its texts, unless that would leave the subject less than a
    // quarter of the list.
    void ApplyNamesWidth();
    // The row the preview and the reply buttons are about: the one selected row.
    QTreeWidgetItem* SelectedMemoRow() const;
    QTreeWidgetItem* FindSelMemoFrom(bool& bNoMore);
    void SelectMemoRow(int iPosition);
    void cmdDeleteMemo_Click();
    void lvMemos_Click();
    void lvMemos_DblClick();
    void lvMemos_KeyUp(int iKeyCode);
    void lvMemos_ColumnClick(int iColumnIndex);

    // Memo commands and opening memos (frmMainMemoCommands.cpp, frmMainOpenMemo.cpp).
    void ConnectMemoCommands();
    void cmdNewMemo_Click();
    void cmdReplyToSender_Click();
    void cmdReplyToAll_Click();
    void cmdForwardMemo_Click();
    void cmdMoveMemo_Click();
    void cmdPrintMemo_Click();
    void cmdShowAllUsers_Click();
    void cmdChangeUserProfile_Click();
    void cmdOpenMemo_Click();
    void FindOutWhereMemoToReside();
    // False when the memo cannot be opened: another copy of the program moved it first, or it is held
    // open on another machine. No read receipt is written then.
    bool CheckIfNewMemo();
    // The row after (iDirection 1) or before (-1) the memo shown, among the rows the list holds now.
    QTreeWidgetItem* NeighbourRow(int iDirection) const;
    void GoToNeighbour(int iDirection);
    void pobjRaiseMemoEvents_GoToNextMemo();
    void pobjRaiseMemoEvents_GoToPreviousMemo();
    void pobjRaiseMemoEvents_DeleteMemo();
    void pobjRaiseMemoEvents_MoveMemo();

    // Polling and the hub.
    void ConnectHub();
    void IdleTrim();
    // The timer's reload; ReadAccounts reads them within the reach of a command.
    void ReloadAccounts();
    void ReadAccounts();
    // The check for new memos itself, within reach of a look.
    void CheckNewMemosInStore(bool bAlwaysNotifyUsers);
    void EmptyTrash();
    // By the user's choice: the message box, a desktop notification, or both.
    void AnnounceNewMemos(qint32 lCount, clsMemo* objFirst);
    void ShowNewMemosBox(qint32 lCount);
    void SetUpDesktop();
    void MakeTrayIcon();
    // Counts "[New Memos]" for the tray soon, once for a run of changes.
    void UpdateTrayCount();
    void CountNewMemosForTray();
    void pobjRaiseMemoEvents_CheckForNewMail();
    void pobjRaiseMemoEvents_MemoAdded(clsMemo* objAddedMemo, const QString& sFolderName, bool bIgnoreRefreshingFolder);
    void pobjRaiseMemoEvents_MemoDeleted(const QString& sFileName, const QString& sFolderName);

    // Options.
    void cmdOptions_Click();

    // Finding memos (frmMainFind.cpp).
    void ConnectFind();
    void cmdFind_Click();

    modMainLayout::MemoPaneTwips mPanes;
    // How far the memo area lies right of its designed place, and the folder pane's width, in pixels:
    // what the left column grew by for its captions and names.
    int miMemosShift = 0;
    int miFoldersWidth = 0;
    // The width the correspondent texts of the list need, in pixels.
    int miNamesWidth = 0;
    // Rows of the memo list by case-folded key.
    QHash<QString, QTreeWidgetItem*> mMemoRows;
    // The folder row under the mouse when it was pressed, to tell a click on the shown folder.
    int miFolderRowAtPress = -1;
    // The folder whose memos are being read, while its status window shows.
    QString msFolderBeingRead;
    // "[New Memos]" was asked for (by the desktop) while a folder was being read.
    bool mbShowNewMemosPending = false;

    QLabel* imgKelvanote;
    QFrame* frameFolderButtons;
    QPushButton* cmdCreateNewFolder;
    QPushButton* cmdRenameFolder;
    QPushButton* cmdDeleteFolder;
    QPushButton* cmdMoveFolderUp;
    QPushButton* cmdMoveFolderDown;
    QLabel* lblFolders;
    QListWidget* lstFolders;
    QFrame* frameMemoButtons;
    QPushButton* cmdNewMemo;
    QPushButton* cmdOpenMemo;
    QPushButton* cmdMoveMemo;
    QPushButton* cmdDeleteMemo;
    QPushButton* cmdPrintMemo;
    QPushButton* cmdOptions;
    QPushButton* cmdFind;
    // The search window, made on first use; it lives as long as the main window.
    std::shared_ptr<clsFindHost> mFindHost;
    frmFind* mfrmFind = nullptr;
    QFrame* frameUserInfo;
    QPushButton* cmdShowAllUsers;
    QPushButton* cmdChangeUserProfile;
    QFrame* frameReplyAndForward;
    QPushButton* cmdReplyToSender;
    QPushButton* cmdReplyToAll;
    QPushButton* cmdForwardMemo;
    QPushButton* cmdHelp;
    QPushButton* cmdExit;
    QLabel* imgOrvane;
    QLabel* lblWebSite;
    QTreeWidget* lvMemos;
    QLabel* lblSplitter;
    QTextEdit* txtSelectedMemoContent;
    QTimer* KelvanoteTimer;
    QTimer* RefreshUsersTimer;
    clsDesktopNotifier* mobjNotifier = nullptr;
    clsNewMemoWatcher* mobjWatcher = nullptr;
    clsTrayIcon* mobjTray = nullptr;
    // Looks for a tray until the desktop has one.
    QTimer* mTrayWatch = nullptr;
    QTimer* mTrayCountTimer = nullptr;
    // The new-memo box while it is shown, and the memos it counts.
    QMessageBox* mNewMemosBox = nullptr;
    qint32 mlNewMemosBoxCount = 0;
};
