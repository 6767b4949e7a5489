#include "ui/desktop/clsDesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QVariantMap>
#include <utility>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The key of the action a click on the notification itself runs; services that show actions as
// buttons show it as the one "Open" button.
const QString kDefaultAction = QStringLiteral("default");
// A service that does not answer within this time counts as absent.
constexpr int kCallTimeoutMsecs = 3000;
// How long a service that did not answer is left alone before it is tried again.
constexpr qint64 kSilentRetryMsecs = 10 * 60 * 1000;
} // namespace

NewMemosNotice MakeNewMemosNotice(qint32 lCount, const QString& sSenderName, const QString& sSubject) {
    if (lCount == 1)
        return {QStringLiteral("New memo from ") + sSenderName, sSubject};
    return {QStringLiteral("Kelvanote - New Memos"),
            QStringLiteral("You have received ") + QString::number(lCount) + QStringLiteral(" new memos")};
}

clsDesktopNotifier::clsDesktopNotifier(QObject* parent) : QObject(parent) {}

clsDesktopNotifier::~clsDesktopNotifier() = default;

void clsDesktopNotifier::CallAsync(const QString& sMethod, const QVariantList& arguments,
                                   std::function<void(QDBusPendingCallWatcher&)> fnDone) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, sMethod);
    message.setArguments(arguments);
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message, kCallTimeoutMsecs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [fnDone = std::move(fnDone)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                fnDone(*finished);
            });
}

void clsDesktopNotifier::Forget() {
    mbSilent = false;
    mbCapabilitiesKnown = false;
    mShown.clear();
    mlLastId = 0;
    mlLastCount = 0;
}

bool clsDesktopNotifier::Notify(qint32 lCount, const QString& sSenderName, const QString& sSubject) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    if (!mServiceWatcher) {
        // A service started or replaced is asked afresh.
        mServiceWatcher = new QDBusServiceWatcher(kService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(mServiceWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &clsDesktopNotifier::Forget);
    }
    if (mbSilent && mSilentSince.elapsed() < kSilentRetryMsecs)
        return false;
    mbSilent = false;
    if (!mbSignalsConnected) {
        // Only signals from the owner of the service's name reach these slots.
        mbSignalsConnected = bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                                         SLOT(ActionInvoked(uint, QString))) &&
                             bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                                         SLOT(NotificationClosed(uint, uint)));
    }
    const Pending pending{lCount, sSenderName, sSubject};
    // One call at a time: what arrives meanwhile goes into the notification that follows.
    if (mbInFlight) {
        mNext.Count += lCount;
        if (mNext.SenderName.isEmpty()) {
            mNext.SenderName = sSenderName;
            mNext.Subject = sSubject;
        }
        return true;
    }
    mbInFlight = true;
    if (mbCapabilitiesKnown) {
        Send(pending);
        return true;
    }
    CallAsync(QStringLiteral("GetCapabilities"), {}, [this, pending](QDBusPendingCallWatcher& call) {
        const QDBusPendingReply<QStringList> reply = call;
        if (reply.isError()) {
            NoAnswer(pending);
            Answered();
            return;
        }
        mCapabilities = reply.value();
        mbCapabilitiesKnown = true;
        Send(pending);
    });
    return true;
}

void clsDesktopNotifier::Send(const Pending& pending) {
    // The notification shown still counts memos the user has not looked at: the new one counts them too.
    const qint32 count = pending.Count + (mlLastId != 0 ? mlLastCount : 0);
    const NewMemosNotice notice = count == pending.Count
                                      ? MakeNewMemosNotice(count, pending.SenderName, pending.Subject)
                                      : MakeNewMemosNotice(count, QString(), QString());
    // Subjects are data: a service that reads markup in the body must show them as typed.
    const bool markup = mCapabilities.contains(QStringLiteral("body-markup"));
    const QString body = markup ? notice.Body.toHtmlEscaped() : notice.Body;
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("kelvanote"));
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
    const QStringList actions{kDefaultAction, QStringLiteral("Open")};
    const uint replaces = mlLastId;
    CallAsync(QStringLiteral("Notify"),
              {QStringLiteral("Kelvanote"), replaces, QStringLiteral("kelvanote"), notice.Summary, body, actions, hints,
               int(-1)},
              [this, pending, count, replaces](QDBusPendingCallWatcher& call) {
                  const QDBusPendingReply<uint> reply = call;
                  if (reply.isError()) {
                      NoAnswer(pending);
                  } else {
                      if (replaces != 0 && reply.value() != replaces)
                          mShown.remove(replaces);
                      mShown.insert(reply.value());
                      mlLastId = reply.value();
                      mlLastCount = count;
                  }
                  Answered();
              });
}

void clsDesktopNotifier::Answered() {
    mbInFlight = false;
    if (mNext.Count == 0)
        return;
    const Pending next = std::exchange(mNext, Pending());
    if (mbSilent)
        emit NotShown(next.Count);
    else
        Notify(next.Count, next.SenderName, next.Subject);
}

void clsDesktopNotifier::NoAnswer(const Pending& pending) {
    // Remembered, so the next arrivals are not held up by it; the service may be gone or replaced.
    mbSilent = true;
    mbCapabilitiesKnown = false;
    mSilentSince.start();
    emit NotShown(pending.Count);
}

void clsDesktopNotifier::ActionInvoked(uint lId, const QString& sActionKey) {
    if (!mShown.contains(lId))
        return;
    if (sActionKey == kDefaultAction)
        emit OpenRequested();
}

void clsDesktopNotifier::NotificationClosed(uint lId, uint) {
    mShown.remove(lId);
    if (lId == mlLastId) {
        mlLastId = 0;
        mlLastCount = 0;
    }
}
