#pragma once

#include <QPushButton>

// The main window's buttons are small tiles: their captions wrap onto further lines instead of
// being cut off. The caption and its "&" access key stay the button's text.
class clsWrapButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

namespace modMainButton {
// A tile with its name and caption in its place; never an auto-default button.
QPushButton* Make(QWidget* parent, const QString& sObjectName, const QString& sCaption, const QRect& box);
} // namespace modMainButton
