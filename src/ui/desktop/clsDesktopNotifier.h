#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

// What a desktop notification about new memos says.
struct NewMemosNotice {
    QString Summary;
    QString Body;
};

// One memo names its sender and subject; several are counted.
NewMemosNotice MakeNewMemosNotice(qint32 lCount, const QString& sSenderName, const QString& sSubject);

// Desktop notifications through the freedesktop notification service on the session bus. The
// notification's "Open" action, and a click on the notification, ask for the new memos. The service
// is called without waiting for it: a service that does not answer never holds up the window.
class clsDesktopNotifier : public QObject {
    Q_OBJECT
public:
    explicit clsDesktopNotifier(QObject* parent = nullptr);
    ~clsDesktopNotifier() override;

    // Sends the notification of lCount new memos (the first from sSenderName about sSubject). While
    // the last one is still shown, the new one takes its place and counts its memos too. False when
    // there is no service to send it to, or the service did not answer the last time: the caller
    // announces another way at once. Sent, a notification the service then fails to show is
    // reported through NotShown.
    bool Notify(qint32 lCount, const QString& sSenderName, const QString& sSubject);

signals:
    void OpenRequested();
    // The service did not answer the notification of lCount new memos.
    void NotShown(qint32 lCount);

private slots:
    void ActionInvoked(uint lId, const QString& sActionKey);
    void NotificationClosed(uint lId, uint lReason);

private:
    struct Pending {
        qint32 Count = 0;
        QString SenderName;
        QString Subject;
    };
    void Send(const Pending& pending);
    void NoAnswer(const Pending& pending);
    // The call under way has ended: what arrived meanwhile is sent.
    void Answered();
    // Runs fnDone with the call's reply when it comes, or with the error after the call's time.
    void CallAsync(const QString& sMethod, const QVariantList& arguments,
                   std::function<void(QDBusPendingCallWatcher&)> fnDone);
    void Forget();

    // Notifications of ours still shown: only their actions are ours to act on.
    QSet<uint> mShown;
    // The last notification while it is shown, and the memos it counts: the next one replaces it.
    uint mlLastId = 0;
    qint32 mlLastCount = 0;
    bool mbCapabilitiesKnown = false;
    QStringList mCapabilities;
    bool mbSignalsConnected = false;
    bool mbInFlight = false;
    Pending mNext;
    // The service did not answer: it is not called again until it is replaced or a while has passed.
    bool mbSilent = false;
    QElapsedTimer mSilentSince;
    QDBusServiceWatcher* mServiceWatcher = nullptr;
};
