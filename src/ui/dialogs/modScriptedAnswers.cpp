/*
 * Holds a test's scripted dialog answers in one process-wide script object. Each Queue call adds
 * to it, and each Take call consumes from it in first-in, first-out order. A Take call on an empty
 * queue returns an empty optional or false, so the dialog shows as usual. Answered yes/no
 * questions and input boxes record their message, and list messages are recorded whole. Reset
 * replaces the whole object at once.
 */
#include "ui/dialogs/modScriptedAnswers.h"

#include <QQueue>

namespace modScriptedAnswers {
namespace {

struct clsScript {
    QQueue<bool> YesNo;
    QQueue<QString> MoveToFolder;
    // The inner optional is the queued answer itself, so a queued Cancel (nothing) is told apart
    // from no answer queued.
    QQueue<std::optional<QString>> InputBox;
    // A count, not a queue: a list message takes no answer, only leave to be recorded instead of
    // shown.
    int ListMessagesToRecord = 0;
    QStringList Questions;
    QList<clsListMessage> ListMessages;
};

clsScript& Script() {
    static clsScript script;
    return script;
}

} // namespace

void QueueYesNo(bool bYes) {
    Script().YesNo.enqueue(bYes);
}

void QueueMoveToFolder(const QString& sFolderName) {
    Script().MoveToFolder.enqueue(sFolderName);
}

void QueueInputBox(const std::optional<QString>& sValue) {
    Script().InputBox.enqueue(sValue);
}

void QueueListMessage() {
    ++Script().ListMessagesToRecord;
}

QStringList Questions() {
    return Script().Questions;
}

QList<clsListMessage> ListMessages() {
    return Script().ListMessages;
}

void Reset() {
    Script() = clsScript();
}

std::optional<bool> TakeYesNo(const QString& sMessage) {
    if (Script().YesNo.isEmpty())
        return std::nullopt;
    // The message is recorded only when an answer is queued; an unanswered question shows and
    // leaves Questions unchanged.
    Script().Questions << sMessage;
    return Script().YesNo.dequeue();
}

std::optional<QString> TakeMoveToFolder() {
    if (Script().MoveToFolder.isEmpty())
        return std::nullopt;
    return Script().MoveToFolder.dequeue();
}

std::optional<std::optional<QString>> TakeInputBox(const QString& sMessage) {
    if (Script().InputBox.isEmpty())
        return std::nullopt;
    Script().Questions << sMessage;
    return Script().InputBox.dequeue();
}

bool TakeListMessage(const QString& sMessage, const QStringList& sItems) {
    if (Script().ListMessagesToRecord == 0)
        return false;
    --Script().ListMessagesToRecord;
    Script().ListMessages.append({sMessage, sItems});
    return true;
}

} // namespace modScriptedAnswers
