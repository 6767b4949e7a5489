/*
 * Each Raise method emits the one signal that shares its name, passing its arguments on unchanged;
 * under the direct connections the header requires, every handler has run before the method
 * returns.
 */
#include "model/clsRaiseMemoEvents.h"

void clsRaiseMemoEvents::RaiseMemoDeletedEvent(const QString& sFileName, const QString& sFolderName) {
    emit MemoDeleted(sFileName, sFolderName);
}

void clsRaiseMemoEvents::RaiseMemoAddedEvent(clsMemo* objAddedMemo, const QString& sFolderName,
                                             bool bIgnoreRefreshingFolder) {
    // The memo pointer is handed on as is: the hub neither owns it nor checks it for null.
    emit MemoAdded(objAddedMemo, sFolderName, bIgnoreRefreshingFolder);
}

void clsRaiseMemoEvents::RaiseGoToNextMemo() {
    emit GoToNextMemo();
}

void clsRaiseMemoEvents::RaiseGoToPreviousMemo() {
    emit GoToPreviousMemo();
}

void clsRaiseMemoEvents::RaiseDeleteMemo() {
    emit DeleteMemo();
}

void clsRaiseMemoEvents::RaiseMoveMemo() {
    emit MoveMemo();
}

void clsRaiseMemoEvents::RaiseCheckForNewMail() {
    emit CheckForNewMail();
}
