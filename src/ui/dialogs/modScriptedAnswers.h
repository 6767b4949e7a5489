#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Answers for the dialogs that a window's commands chain (questions, the folder chooser, input
// boxes, list messages), queued by a test: the next such dialog takes the queued answer and shows
// nothing. With nothing queued, every dialog shows as usual.
namespace modScriptedAnswers {

void QueueYesNo(bool bYes);
// The folder chosen; empty for Cancel.
void QueueMoveToFolder(const QString& sFolderName);
// The text entered, taken as it is (no rule is checked); nothing for Cancel.
void QueueInputBox(const std::optional<QString>& sValue);
// The next list message is recorded instead of shown.
void QueueListMessage();

// What the answered dialogs were about, in order.
struct clsListMessage {
    QString Message;
    QStringList Items;
};
QStringList Questions();
QList<clsListMessage> ListMessages();

// Forgets every queued answer and every record.
void Reset();

// Used by the dialogs: the queued answer, if there is one, taken from the queue.
std::optional<bool> TakeYesNo(const QString& sMessage);
std::optional<QString> TakeMoveToFolder();
std::optional<std::optional<QString>> TakeInputBox(const QString& sMessage);
bool TakeListMessage(const QString& sMessage, const QStringList& sItems);

} // namespace modScriptedAnswers
