#pragma once

#include <QString>

#include <string>

class QWidget;

// Tells the user something over the page, without stopping them: they can go
// on, or leave with EXIT, while it shows. Always plain text, since messages
// quote file names and typed entries.
void showMessageBox(QWidget* page, const QString& message);
// The last word before the program ends: it waits to be read.
void showLastMessage(const QString& message);

// A file or folder name, given as the system's bytes, as messages show it:
// its control characters escaped, so that it cannot break a line.
[[nodiscard]] QString shownName(const std::string& bytes);
