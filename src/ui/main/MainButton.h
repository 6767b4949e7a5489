#pragma once

#include <QPushButton>

// The main window's buttons are small tiles: their captions wrap onto further lines instead of
// being cut off. The caption and its "&" access key stay the button's text.
class clsWrapButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

    // The tiles keep their places and sizes whatever the font: a caption that does not fit even
    // wrapped is set in the largest smaller type in which it fits.
    void FitCaption();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the caption goes: inside the button's frame, clear of its edges.
    QRect CaptionBox() const;
};

namespace modMainButton {
// A tile with its name and caption in its place; never an auto-default button.
QPushButton* Make(QWidget* parent, const QString& sObjectName, const QString& sCaption, const QRect& box);
} // namespace modMainButton
