#pragma once

#include <QPushButton>

// The main window's buttons are small tiles: their captions wrap onto further lines instead of
// being cut off. The caption and its "&" access key stay the button's text.
class clsWrapButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

    // The smallest width, no less than iWidth, at which the caption fits whole in the button's own
    // type when the button is iHeight high, wrapped between words onto as many lines as fit: a tile
    // grows rather than set its caption smaller or break a word.
    int NeededWidth(int iWidth, int iHeight) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The last answer of NeededWidth and what it was for: the window asks again whenever a folder
    // is listed, and the tiles' type and captions seldom change.
    mutable QString msNeededFor;
    mutable int miNeeded = 0;

    // Where the caption goes in a button of the size given: the style's room inside its frame.
    QRect CaptionBox(const QSize& size) const;
};

namespace modMainButton {
// A tile with its name and caption; never an auto-default button. The window places it.
QPushButton* Make(QWidget* parent, const QString& sObjectName, const QString& sCaption);
} // namespace modMainButton
