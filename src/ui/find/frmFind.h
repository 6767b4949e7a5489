#pragma once

#include "model/clsMemoSearch.h"

#include <QElapsedTimer>
#include <QHash>
#include <QWidget>
#include <memory>
#include <vector>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class clsMemo;
class clsRaiseMemoEvents;

// What the search window needs of the main window, which owns it.
class clsFindHost {
public:
    virtual ~clsFindHost() = default;
    // The folder the main window shows.
    virtual QString CurrentFolder() const = 0;
    // What the memo list shows of a memo: its date as shown and as it sorts, and the correspondent.
    struct RowTexts {
        QString Date;
        QString SortDate;
        QString ToFrom;
    };
    virtual RowTexts Texts(const SearchHit& hit) const = 0;
    // Shows the folder with the memo selected and opens it as the memo list does; false when the
    // memo or its folder is no longer there.
    virtual bool OpenMemo(const QString& sFolderName, const QString& sFileName) = 0;
};

// The search window: words typed find the memos of every folder (or of the folder shown) while the
// user goes on typing; the results open in the main window. It stays open beside the main window.
class frmFind : public QWidget {
    Q_OBJECT
public:
    frmFind(clsFindHost& host, clsRaiseMemoEvents* objEvents, QWidget* parent);
    ~frmFind() override;

    void SetUpForm();
    // Shows the window, raised, with its words selected for typing anew.
    void ShowAndFocus();
    bool Searching() const;
    // Closed by Esc a moment ago: an Esc pressed again (to stop a search that had ended already)
    // belongs to it, not to the main window below.
    bool ClosedByEscapeJustNow() const;
    // One of the user's folders was renamed from sOldName to sNewName in this copy (both empty when
    // folders only changed places): the results in it follow it, as they follow a memo moved.
    void FoldersChanged(const QString& sOldName, const QString& sNewName);

    // The results' columns, 0-based; the date column sorts by the hidden one.
    enum Column { kDateColumn, kToFromColumn, kSubjectColumn, kFolderColumn, kSortDateColumn };
    // How long one slice of a search may read before the window takes its keys again.
    static constexpr int kSliceMsecs = 10;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    bool PreviewKey(QKeyEvent* event);
    void StartSearch();
    void StopSearch(bool bStopped);
    void SearchSlice();
    void AddResult(SearchHit hit);
    void InsertSorted(QTreeWidgetItem* row);
    void SortResults(int iColumn);
    void ShowCount();
    void OpenResult(QTreeWidgetItem* row);
    void RemoveRow(QTreeWidgetItem* row);
    SearchHit* HitOfRow(const QTreeWidgetItem* row);
    void MarkNew(QTreeWidgetItem* row, bool bNew);
    void FitColumnsToRow(const QTreeWidgetItem* row);
    bool SeveralRecipients(const QTreeWidgetItem* row);
    void pobjRaiseMemoEvents_MemoAdded(clsMemo* objAddedMemo, const QString& sFolderName);
    void pobjRaiseMemoEvents_MemoDeleted(const QString& sFileName, const QString& sFolderName);
    void cmdHelp_Click();

    clsFindHost& mHost;
    clsRaiseMemoEvents* mEventsObj;
    std::unique_ptr<clsMemoSearch> mSearch;
    // Every hit of the search shown, by the index its row holds; a removed row leaves its place.
    std::vector<SearchHit> mHits;
    int miNewMemos = 0;
    bool mbStopped = false;
    QString msScope;
    int miSortColumn = kSortDateColumn;
    Qt::SortOrder mSortOrder = Qt::DescendingOrder;
    // The memo a move has just put into another folder: the event that it left its folder follows.
    struct Arrival {
        QString FolderName;
        QString FileName;
        QString MemoDate;
        QString Subject;
    };
    std::unique_ptr<Arrival> mArrival;
    // Folders renamed while the search runs: what it still finds under an old name lies in the new.
    QHash<QString, QString> mRenamedFolders;
    QElapsedTimer mClosedByEscape;

    QLabel* lblWords;
    QLineEdit* txtWords;
    QRadioButton* optAllFolders;
    QRadioButton* optCurrentFolder;
    QPushButton* cmdStop;
    QTreeWidget* lvResults;
    QLabel* lblCount;
    QProgressBar* prgSearch;
    QPushButton* cmdOpen;
    QPushButton* cmdHelp;
    QPushButton* cmdClose;
    QTimer* SearchTimer;
};
