// A notification service of the tests' own on the session bus: it takes the name
// org.freedesktop.Notifications, records every Notify call and, when a test asks it through
// /test, sends the signals a real service sends when its user clicks an action.
// Prints "ready" once the name is taken. Started with "--silent", it records Notify calls but never
// answers them, as a hung service does.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

class FakeNotifications : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList Calls;
    bool Silent = false;

public slots:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int timeout) {
        Q_UNUSED(timeout)
        Calls << QStringList{app,
                             icon,
                             summary,
                             body,
                             actions.join(','),
                             hints.value(QStringLiteral("desktop-entry")).toString(),
                             QString::number(replaces)}
                     .join('|');
        if (Silent)
            setDelayedReply(true);
        // A notification replaced keeps its number.
        return replaces != 0 ? replaces : static_cast<uint>(Calls.size());
    }
    QStringList GetCapabilities() { return {"actions", "body", "body-markup"}; }
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        vendor = QStringLiteral("tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake");
    }
    void CloseNotification(uint id) { emit NotificationClosed(id, 3); }

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);
};

class TestControl : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kelvanote.TestNotifications")
public:
    explicit TestControl(FakeNotifications* service) : mService(service) {}

public slots:
    QStringList Calls() { return mService->Calls; }
    // As a user's click on an action does: the action, then the notification closes.
    void Invoke(uint id, const QString& actionKey) {
        emit mService->ActionInvoked(id, actionKey);
        emit mService->NotificationClosed(id, 2);
    }

private:
    FakeNotifications* mService;
};

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeNotifications service;
    service.Silent = app.arguments().contains(QStringLiteral("--silent"));
    TestControl control(&service);
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) ||
        !bus.registerObject(QStringLiteral("/test"), &control, QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "kv_fake_notifications: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

#include "kv_fake_notifications.moc"
