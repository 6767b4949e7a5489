#include "ui/main/MainButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace {
constexpr int kCaptionFlags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
} // namespace

QRect clsWrapButton::CaptionBox(const QSize& size) const {
    // The style's contents rectangle lies inside the bevel already; a margin of our own on top would
    // cost a line of the caption in a tile sized for whole lines.
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = QRect(QPoint(0, 0), size);
    return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
}

int clsWrapButton::NeededWidth(int iWidth, int iHeight) const {
    const QString question = QStringLiteral("%1 %2 %3 %4").arg(iWidth).arg(iHeight).arg(font().key(), text());
    if (question == msNeededFor)
        return miNeeded;
    const QFontMetrics metrics = fontMetrics();
    const auto fits = [&](int iTryWidth) {
        const QRect box = CaptionBox(QSize(iTryWidth, iHeight));
        return box.contains(metrics.boundingRect(box, kCaptionFlags, text()));
    };
    // Lines break only between words, so the caption fits once its widest word, and then as many
    // lines as the height holds, do. Wider than the whole caption on one line and the frame helps
    // no further: a tile too low for even one line keeps that width.
    const int frame = iWidth - CaptionBox(QSize(iWidth, iHeight)).width();
    const int oneLine = metrics.boundingRect(QRect(), Qt::TextShowMnemonic, text()).width() + frame;
    int needed = iWidth;
    while (needed < oneLine && !fits(needed))
        ++needed;
    msNeededFor = question;
    miNeeded = needed;
    return needed;
}

void clsWrapButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.drawItemText(CaptionBox(size()), kCaptionFlags, palette(), isEnabled(), text(), QPalette::ButtonText);
}

namespace modMainButton {

QPushButton* Make(QWidget* parent, const QString& sObjectName, const QString& sCaption) {
    auto* button = new clsWrapButton(sCaption, parent);
    button->setObjectName(sObjectName);
    button->setAutoDefault(false);
    return button;
}

} // namespace modMainButton
