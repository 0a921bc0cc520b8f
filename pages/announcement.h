#pragma once

#include <QString>
#include <QWidget>

// What a screen reader says at once of a change the eye sees elsewhere (in
// a window's title): a notification, of no size and never focused, shown
// for a moment with each text. Screen readers speak a notification as it
// appears; a title's change, or a label's, they pass over while the focus
// is elsewhere.
class Announcement : public QWidget {
    Q_OBJECT

public:
    explicit Announcement(QWidget* page);
    // Heard only while the page is shown.
    void say(const QString& text);
};
