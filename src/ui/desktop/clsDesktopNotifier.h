#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

// What a desktop notification about new memos says.
struct NewMemosNotice {
    QString Summary;
    QString Body;
};

// One memo names its sender and subject; several are counted.
NewMemosNotice MakeNewMemosNotice(qint32 lCount, const QString& sSenderName, const QString& sSubject);

// Desktop notifications through the freedesktop notification service on the session bus. The
// notification's "Open" action, and a click on the notification, ask for the new memos.
class clsDesktopNotifier : public QObject {
    Q_OBJECT
public:
    explicit clsDesktopNotifier(QObject* parent = nullptr);

    // Shows the notification; false when no notification service answered, so the caller can
    // announce another way.
    bool Notify(const NewMemosNotice& notice);

signals:
    void OpenRequested();

private slots:
    void ActionInvoked(uint lId, const QString& sActionKey);
    void NotificationClosed(uint lId, uint lReason);

private:
    // The service's capabilities, asked once while it keeps answering.
    bool ServerShowsMarkup();

    // Notifications of ours still shown: only their actions are ours to act on.
    QSet<uint> mShown;
    bool mbCapabilitiesKnown = false;
    QStringList mCapabilities;
    bool mbSignalsConnected = false;
};
