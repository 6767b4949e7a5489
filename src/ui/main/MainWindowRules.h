#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <vector>

// The main window's decisions that depend on values only: which buttons are enabled, the texts of
// the memo list and of the announcement, and the trash's age rule.
namespace modMainRules {

// The folder buttons for the folder shown, whose order index is lOrderIndex, among own folders whose
// highest order index is lHighestOrderIndex (0 for a default folder).
struct FolderButtons {
    bool CreateNewFolder = true;
    bool RenameFolder = false;
    bool DeleteFolder = false;
    bool MoveFolderUp = false;
    bool MoveFolderDown = false;
    bool operator==(const FolderButtons&) const = default;
};
FolderButtons FolderButtonStates(qint32 lOrderIndex, qint32 lHighestOrderIndex);

// Order numbers, given in the order the folders are shown, made strictly increasing with as few
// changes as possible: a folder keeps its number unless it is not above the one before it.
std::vector<qint32> DistinctOrderNos(const std::vector<qint32>& lOrderNos);

// A folder name as typed, without the blanks around it, which would otherwise slip past the check
// for a name that is taken.
QString FolderNameForUse(const QString& sTyped);

// What the preview box shows.
enum class Preview { Empty, SelectedMemo, NotInNewMemos };

// The memo buttons and the preview for iSelected selected rows in the folder sFolder; bSelectedIsDraft
// tells whether the one selected memo is a draft.
struct MemoButtons {
    bool OpenMemo = false;
    bool MoveMemo = false;
    bool DeleteMemo = false;
    bool PrintMemo = false;
    // Reply To Sender, Reply To All and Forward Memo.
    bool ReplyAndForward = false;
    Preview PreviewShows = Preview::Empty;
    bool operator==(const MemoButtons&) const = default;
};
MemoButtons MemoButtonStates(int iSelected, const QString& sFolder, bool bSelectedIsDraft);

inline const QString kCantDisplayInNewMemos =
    QStringLiteral("CANT DISPLAY MEMO IN THIS BOX WHEN IN THE 'NEW MEMOS' FOLDER");

// A memo's date in the memo list, with the weekday and month names of the locale: "Fri-14:05-3 Dec '99".
QString DisplayDate(QDate date, QTime time, const QLocale& locale);
// The same date as the hidden column holds it, which sorts chronologically as text: "1999/12/03 14:05:09".
QString SortDate(QDate date, QTime time);
// The memo list's hidden column of sort dates, 0-based: the date column sorts by it.
constexpr int kSortDateColumn = 3;

// The "To/From" column: the recipients of a draft, the sender of a memo from someone else (user IDs
// compared with their letter case), else the recipients.
bool ToFromShowsSender(bool bDraft, const QString& sFrom, const QString& sCurrentUserID);
// The column's text for the names it shows.
QString ToFromText(bool bDraft, bool bShowsSender, const QString& sNames);

// "You have received 1 new memo", "You have received 3 new memos".
QString NewMemosMessage(qint32 lNewMemos);

// Midnights between two moments, in local time.
qint64 CalendarDaysBetween(const QDateTime& dtFrom, const QDateTime& dtTo);
// A memo in the trash is destroyed only when both its date and the moment it entered the trash lie
// more than lTrashInterval calendar days back, so an old memo deleted today is not lost tomorrow.
bool TrashMemoExpired(const QDateTime& dtMemoDate, const QDateTime& dtEnteredTrash, const QDateTime& dtNow,
                      qint32 lTrashInterval);

} // namespace modMainRules
