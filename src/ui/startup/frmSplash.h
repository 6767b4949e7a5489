#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QTimer;

// The window shown while the program starts.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    // True from one second after the window was made.
    bool mbPauseEnded = false;

    static QString VersionText();

public slots:
    void Timer_Timer();

private:
    QFrame* fraMainFrame;
    QLabel* imgKelvanote;
    QLabel* imgOrvane;
    QFrame* Line1;
    QLabel* lblVersion;
    QLabel* lblCopyright;
    QLabel* lblLicence;
    QTimer* Timer;
};
