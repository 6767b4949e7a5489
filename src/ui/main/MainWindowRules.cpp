#include "ui/main/MainWindowRules.h"

#include "model/clsFolder.h"

namespace modMainRules {

FolderButtons FolderButtonStates(qint32 lOrderIndex, qint32 lHighestOrderIndex) {
    FolderButtons buttons;
    buttons.RenameFolder = lOrderIndex != 0;
    buttons.DeleteFolder = lOrderIndex != 0;
    buttons.MoveFolderUp = lOrderIndex >= 2;
    buttons.MoveFolderDown = lOrderIndex != 0 && lOrderIndex < lHighestOrderIndex;
    return buttons;
}

std::vector<qint32> DistinctOrderNos(const std::vector<qint32>& lOrderNos) {
    std::vector<qint32> distinct = lOrderNos;
    for (size_t i = 1; i < distinct.size(); ++i)
        if (distinct[i] <= distinct[i - 1])
            distinct[i] = distinct[i - 1] + 1;
    return distinct;
}

QString FolderNameForUse(const QString& sTyped) {
    return sTyped.trimmed();
}

MemoButtons MemoButtonStates(int iSelected, const QString& sFolder, bool bSelectedIsDraft) {
    const bool inNewMemos = sFolder == kNewMemosFolder;
    MemoButtons buttons;
    buttons.OpenMemo = iSelected == 1;
    buttons.MoveMemo = !inNewMemos && sFolder != kDraftMemosFolder && iSelected >= 1;
    buttons.DeleteMemo = !inNewMemos && iSelected >= 1;
    buttons.PrintMemo = buttons.DeleteMemo;
    buttons.ReplyAndForward = !inNewMemos && iSelected == 1 && !bSelectedIsDraft;
    if (iSelected == 1)
        buttons.PreviewShows = inNewMemos ? Preview::NotInNewMemos : Preview::SelectedMemo;
    return buttons;
}

QString DisplayDate(const QDateTime& dt, const QLocale& locale) {
    // Two apostrophes make one in a date format.
    return locale.toString(dt, QStringLiteral("ddd-H:mm-d MMM ''yy"));
}

QString SortDate(const QDateTime& dt) {
    return dt.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

QString ToFromText(bool bDraft, const QString& sFrom, const QString& sCurrentUserID, const QString& sFromExpanded,
                   const QString& sToUsersExpanded) {
    if (bDraft)
        return QStringLiteral("DRAFT: ") + sToUsersExpanded;
    if (sFrom != sCurrentUserID)
        return QStringLiteral("FROM: ") + sFromExpanded;
    return QStringLiteral("TO: ") + sToUsersExpanded;
}

QString NewMemosMessage(qint32 lNewMemos) {
    const QString count =
        lNewMemos == 1 ? QStringLiteral("1 new memo") : QString::number(lNewMemos) + QStringLiteral(" new memos");
    return QStringLiteral("You have received ") + count;
}

qint64 CalendarDaysBetween(const QDateTime& dtFrom, const QDateTime& dtTo) {
    return dtFrom.toLocalTime().date().daysTo(dtTo.toLocalTime().date());
}

bool TrashMemoExpired(const QDateTime& dtMemoDate, const QDateTime& dtEnteredTrash, const QDateTime& dtNow,
                      qint32 lTrashInterval) {
    return CalendarDaysBetween(dtMemoDate, dtNow) > lTrashInterval &&
           CalendarDaysBetween(dtEnteredTrash, dtNow) > lTrashInterval;
}

} // namespace modMainRules
