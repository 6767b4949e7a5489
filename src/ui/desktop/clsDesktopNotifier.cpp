#include "ui/desktop/clsDesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kOpenAction = QStringLiteral("open");
// The key of the action a click on the notification itself runs.
const QString kDefaultAction = QStringLiteral("default");
// A service that does not answer within this time counts as absent; the announcement must not
// wait long for it.
constexpr int kCallTimeoutMsecs = 3000;

QDBusMessage Call(const QString& sMethod, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, sMethod);
    message.setArguments(arguments);
    // Blocking without running events: no timer tick or click can slip in while the call waits.
    return QDBusConnection::sessionBus().call(message, QDBus::Block, kCallTimeoutMsecs);
}
} // namespace

NewMemosNotice MakeNewMemosNotice(qint32 lCount, const QString& sSenderName, const QString& sSubject) {
    if (lCount == 1)
        return {QStringLiteral("New memo from ") + sSenderName, sSubject};
    return {QStringLiteral("Kelvanote - New Memos"),
            QStringLiteral("You have received ") + QString::number(lCount) + QStringLiteral(" new memos")};
}

clsDesktopNotifier::clsDesktopNotifier(QObject* parent) : QObject(parent) {}

bool clsDesktopNotifier::ServerShowsMarkup() {
    if (!mbCapabilitiesKnown) {
        const QDBusMessage reply = Call(QStringLiteral("GetCapabilities"), {});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return true; // unknown: escaping is harmless where markup is not read
        mCapabilities = reply.arguments().constFirst().toStringList();
        mbCapabilitiesKnown = true;
    }
    return mCapabilities.contains(QStringLiteral("body-markup"));
}

bool clsDesktopNotifier::Notify(const NewMemosNotice& notice) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    if (!mbSignalsConnected) {
        // Only signals from the owner of the service's name reach these slots.
        mbSignalsConnected = bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                                         SLOT(ActionInvoked(uint, QString))) &&
                             bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                                         SLOT(NotificationClosed(uint, uint)));
    }
    // Subjects are data: a service that reads markup in the body must show them as typed.
    const QString body = ServerShowsMarkup() ? notice.Body.toHtmlEscaped() : notice.Body;
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("kelvanote"));
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
    const QStringList actions{kDefaultAction, QStringLiteral("Open"), kOpenAction, QStringLiteral("Open")};
    const QDBusMessage reply =
        Call(QStringLiteral("Notify"), {QStringLiteral("Kelvanote"), uint(0), QStringLiteral("kelvanote"),
                                        notice.Summary, body, actions, hints, int(-1)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        // The service may be gone or replaced: ask the next one again.
        mbCapabilitiesKnown = false;
        return false;
    }
    mShown.insert(reply.arguments().constFirst().toUInt());
    return true;
}

void clsDesktopNotifier::ActionInvoked(uint lId, const QString& sActionKey) {
    if (!mShown.contains(lId))
        return;
    if (sActionKey == kOpenAction || sActionKey == kDefaultAction)
        emit OpenRequested();
}

void clsDesktopNotifier::NotificationClosed(uint lId, uint) {
    mShown.remove(lId);
}
