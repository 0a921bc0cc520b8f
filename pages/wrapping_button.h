#pragma once

#include <QPushButton>

// A push button whose caption wraps at blanks inside the button. Enter and
// keypad Enter press it, as the space bar does.
class WrappingButton : public QPushButton {
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
};
