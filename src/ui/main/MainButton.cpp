#include "ui/main/MainButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace {
constexpr int kCaptionFlags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
// Below this the caption would be no easier to read than a cut one.
constexpr double kSmallestPointSize = 6;
} // namespace

QRect clsWrapButton::CaptionBox() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(2, 0, -2, 0);
}

void clsWrapButton::FitCaption() {
    const QRect box = CaptionBox();
    QFont font = this->font();
    while (font.pointSizeF() > kSmallestPointSize &&
           !box.contains(QFontMetrics(font).boundingRect(box, kCaptionFlags, text())))
        font.setPointSizeF(std::max(font.pointSizeF() - 0.5, kSmallestPointSize));
    setFont(font);
}

void clsWrapButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.drawItemText(CaptionBox(), kCaptionFlags, palette(), isEnabled(), text(), QPalette::ButtonText);
}

namespace modMainButton {

QPushButton* Make(QWidget* parent, const QString& sObjectName, const QString& sCaption, const QRect& box) {
    auto* button = new clsWrapButton(sCaption, parent);
    button->setObjectName(sObjectName);
    button->setAutoDefault(false);
    button->setGeometry(box);
    return button;
}

} // namespace modMainButton
