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
    // A checkable one shows what the file holds: a click writes, and its
    // state follows the file, not the click.
    void nextCheckState() override { }
    void keyPressEvent(QKeyEvent* event) override;
};
