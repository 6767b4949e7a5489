#include "ui/main/MainButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

void clsWrapButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect textBox = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(2, 0, -2, 0);
    painter.drawItemText(textBox, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, palette(), isEnabled(),
                         text(), QPalette::ButtonText);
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
