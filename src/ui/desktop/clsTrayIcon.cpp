/*
 * Draws the program's logo as the tray icon, with a red badge for the number of memos in "[New
 * Memos]", and builds the tray's menu, whose two actions and the icon's clicks are passed on as
 * signals. SetNewMemosCount redraws the icon and the tooltip only when the count changes.
 * IconWithCount renders one pixmap per tray size through DrawIcon.
 */
#include "ui/desktop/clsTrayIcon.h"

#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QSystemTrayIcon>
#include <memory>

namespace {
bool gbTrayForTests = false;

QPixmap DrawIcon(int iSize, qint32 lCount) {
    QPixmap pixmap(iSize, iSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer(QStringLiteral(":/logos/KelvanoteIcon.svg")).render(&painter, QRectF(0, 0, iSize, iSize));
    // No badge for zero or a negative count: the plain logo is returned.
    if (lCount <= 0)
        return pixmap;
    // Counts above 99 are cut to "99+", so the badge never needs more than three characters.
    const QString text = lCount > 99 ? QStringLiteral("99+") : QString::number(lCount);
    // A red disc at the lower right, wide enough for its digits, as desktops mark unread counts.
    QFont font = painter.font();
    font.setBold(true);
    // Digits are about half the icon's height, and never below 6 pixels: at 16 pixels 16*9/20
    // gives 7, at 32 pixels it gives 14.
    font.setPixelSize(qMax(6, iSize * 9 / 20));
    painter.setFont(font);
    const int height = iSize * 3 / 5;
    // The badge is 3/5 of the icon high (19 pixels at size 32). It is as wide as the text plus a
    // sixth of the icon, never narrower than it is high (a disc) and never wider than the icon.
    const int width = qMin(iSize, qMax(height, painter.fontMetrics().horizontalAdvance(text) + iSize / 6));
    const QRectF badge(iSize - width, iSize - height, width, height);
    painter.setPen(QPen(Qt::white, qMax(1.0, iSize / 32.0)));
    painter.setBrush(QColor(204, 0, 0));
    // The rectangle is drawn half a pixel inside the badge so the white outline stays inside it. A
    // radius of half the height rounds the ends fully.
    painter.drawRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), height / 2.0, height / 2.0);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, text);
    return pixmap;
}
} // namespace

clsTrayIcon::clsTrayIcon(QObject* parent)
    : QObject(parent), mIcon(new QSystemTrayIcon(this)), mMenu(std::make_unique<QMenu>()) {
    mMenu->setObjectName(QStringLiteral("mnuTray"));
    QAction* check = mMenu->addAction(tr("Check for &New Memos"));
    check->setObjectName(QStringLiteral("mnuCheckForNewMemos"));
    mMenu->addSeparator();
    QAction* exit = mMenu->addAction(tr("E&xit"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    connect(check, &QAction::triggered, this, &clsTrayIcon::CheckRequested);
    connect(exit, &QAction::triggered, this, &clsTrayIcon::ExitRequested);
    mIcon->setContextMenu(mMenu.get());
    connect(mIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a single click or a double click raises the window; a context click is left to the
        // tray, which shows the menu.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit RaiseRequested();
    });
    // mlCount starts at -1, so this first call to SetNewMemosCount is not skipped and sets the
    // icon and the tooltip.
    SetNewMemosCount(0);
    mIcon->show();
}

clsTrayIcon::~clsTrayIcon() = default;

bool clsTrayIcon::Available() {
    // The test flag, when set, counts as a tray whatever the desktop says.
    return gbTrayForTests || QSystemTrayIcon::isSystemTrayAvailable();
}

void clsTrayIcon::SetAvailableForTests(bool bAvailable) {
    gbTrayForTests = bAvailable;
}

QIcon clsTrayIcon::IconWithCount(qint32 lCount) {
    QIcon icon;
    // One pixmap for each common tray size, so the tray can pick the closest one and does not have
    // to scale.
    for (int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(DrawIcon(size, lCount));
    return icon;
}

void clsTrayIcon::SetNewMemosCount(qint32 lCount) {
    if (lCount == mlCount)
        return;
    mlCount = lCount;
    mIcon->setIcon(IconWithCount(lCount));
    mIcon->setToolTip(ToolTip());
}

QString clsTrayIcon::ToolTip() const {
    if (mlCount == 1)
        return tr("Kelvanote - 1 memo in [New Memos]");
    // Negative counts read as none, as in DrawIcon.
    if (mlCount <= 0)
        return tr("Kelvanote - no memos in [New Memos]");
    return tr("Kelvanote - %1 memos in [New Memos]").arg(mlCount);
}
