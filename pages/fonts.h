#pragma once

#include <QFont>
#include <QSize>
#include <QString>

class QWidget;

struct Font {
    double points = 9.75;
    bool bold = true;
};

// The fonts the pages ask for are an old desktop's; map them to metric-close
// ones that are installed.
void registerFontSubstitutes();
QFont pageFont(Font font);

// Sets the control's font smaller where the text would not fit the room.
void fitFont(QWidget* w, const QString& text, QSize room);
