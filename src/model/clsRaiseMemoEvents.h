#pragma once

#include <QObject>
#include <QString>

class clsMemo;

// The one hub through which the memo windows tell the main window what happened or what they want
// done. Each Raise… method emits its signal and returns after the handler has run; listeners must
// connect directly (the default within the one thread), never queued.
class clsRaiseMemoEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void RaiseMemoDeletedEvent(const QString& sFileName, const QString& sFolderName);
    void RaiseMemoAddedEvent(clsMemo* objAddedMemo, const QString& sFolderName, bool bIgnoreRefreshingFolder);
    void RaiseGoToNextMemo();
    void RaiseGoToPreviousMemo();
    void RaiseDeleteMemo();
    void RaiseMoveMemo();
    void RaiseCheckForNewMail();

signals:
    // The memo file sFileName has left the current user's folder sFolderName.
    void MemoDeleted(const QString& sFileName, const QString& sFolderName);
    // objAddedMemo now lies in sFolderName; bIgnoreRefreshingFolder: it is already in that folder's
    // memos and only has to be shown.
    void MemoAdded(clsMemo* objAddedMemo, const QString& sFolderName, bool bIgnoreRefreshingFolder);
    void GoToNextMemo();
    void GoToPreviousMemo();
    void DeleteMemo();
    void MoveMemo();
    void CheckForNewMail();
};
