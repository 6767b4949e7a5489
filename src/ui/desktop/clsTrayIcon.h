#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QIcon;
class QMenu;
class QSystemTrayIcon;

// The program's icon in the desktop's system tray, showing how many memos lie in "[New Memos]".
// A click raises the main window; its menu looks for new memos or ends the program.
class clsTrayIcon : public QObject {
    Q_OBJECT
public:
    explicit clsTrayIcon(QObject* parent = nullptr);
    ~clsTrayIcon() override;

    // Whether the desktop has a tray to show the icon in.
    static bool Available();
    // Lets tests stand in for a desktop with a tray; false gives the desktop's own answer back.
    static void SetAvailableForTests(bool bAvailable);

    void SetNewMemosCount(qint32 lCount);
    qint32 NewMemosCount() const { return mlCount; }
    QString ToolTip() const;
    QMenu* Menu() const { return mMenu.get(); }
    QSystemTrayIcon* Icon() const { return mIcon; }

    // The program's icon with the count drawn on it (nothing drawn for none).
    static QIcon IconWithCount(qint32 lCount);

signals:
    void RaiseRequested();
    void CheckRequested();
    void ExitRequested();

private:
    QSystemTrayIcon* mIcon;
    // The tray shows the menu but does not own it.
    std::unique_ptr<QMenu> mMenu;
    qint32 mlCount = -1;
};
