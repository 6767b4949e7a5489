#include "ui/startup/frmSplash.h"

#include "ui/dialogs/modWindows.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QTimer>

using modWindows::TwipsToPixels;

namespace {
// The text colour is set white through the palette so the labels read on the dark frame.
QLabel* MakeLabel(QWidget* parent, const QString& sName, const QString& sText) {
    QLabel* label = modWindows::DataLabel(parent, sName);
    label->setText(sText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

QRect Twips(int iLeft, int iTop, int iWidth, int iHeight) {
    return QRect(TwipsToPixels(iLeft), TwipsToPixels(iTop), TwipsToPixels(iWidth), TwipsToPixels(iHeight));
}
} // namespace

// Members are initialised in their declared order, so fraMainFrame must stay declared before the
// widgets that take it as parent.
frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), fraMainFrame(new QFrame(this)),
      imgKelvanote(modWindows::Logo(fraMainFrame, QStringLiteral("imgKelvanote"),
                                    QStringLiteral(":/logos/Kelvanote.svg"), Twips(120, 120, 4500, 1605))),
      imgOrvane(modWindows::Logo(fraMainFrame, QStringLiteral("imgOrvane"), QStringLiteral(":/logos/Orvane.svg"),
                                 Twips(4935, 120, 1925, 1605))),
      Line1(new QFrame(fraMainFrame)), lblVersion(MakeLabel(fraMainFrame, QStringLiteral("lblVersion"), VersionText())),
      lblCopyright(MakeLabel(fraMainFrame, QStringLiteral("lblCopyright"),
                             tr("Copyright \u00A9 2026 The Kelvanote developers"))),
      lblLicence(MakeLabel(fraMainFrame, QStringLiteral("lblLicence"),
                           tr("Released under the MIT License: free to use, copy, modify and distribute as long as "
                              "this notice is kept. It comes without any warranty."))),
      Timer(new QTimer(this)) {
    setObjectName(QStringLiteral("frmSplash"));
    // Showing the splash does not take the focus from the window the user is in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    modWindows::SetBackground(this, QColor(0, 0, 64));
    setFixedSize(TwipsToPixels(7500), TwipsToPixels(4200));

    fraMainFrame->setObjectName(QStringLiteral("fraMainFrame"));
    fraMainFrame->setFrameShape(QFrame::Box);
    fraMainFrame->setStyleSheet(QStringLiteral("QFrame#fraMainFrame { border: 1px solid #8080c0; }"));
    fraMainFrame->setGeometry(Twips(120, 120, 7260, 3960));

    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setStyleSheet(QStringLiteral("color: #8080c0;"));
    Line1->setGeometry(Twips(120, 1920, 6980, 30));

    modWindows::MakeBold(lblVersion);
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblVersion->adjustSize();
    // Sized to its text first, so its right edge sits at 7100 twips inside the frame however long
    // the version is.
    lblVersion->move(TwipsToPixels(7100) - lblVersion->width(), TwipsToPixels(2055));

    lblCopyright->setGeometry(Twips(120, 2640, 6980, 300));
    lblLicence->setWordWrap(true);
    lblLicence->setGeometry(Twips(120, 3000, 6980, 660));

    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(1000);
    Timer->setTimerType(Qt::PreciseTimer);
    connect(Timer, &QTimer::timeout, this, &frmSplash::Timer_Timer);
    Timer->start();
    modWindows::CenterOnScreen(this);
}

// Example: major 2, minor 1, patch 0 gives "Version 2.1.0".
QString frmSplash::VersionText() {
    return QStringLiteral("Version %1.%2.%3")
        .arg(KELVANOTE_VERSION_MAJOR)
        .arg(KELVANOTE_VERSION_MINOR)
        .arg(KELVANOTE_VERSION_PATCH);
}

void frmSplash::Timer_Timer() {
    // Stopped so it fires only once; the flag then stays true for the window's life.
    Timer->stop();
    mbPauseEnded = true;
}
