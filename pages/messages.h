#pragma once

#include <QString>

#include <string>

class QWidget;

// Tells the user something over the page, without stopping them: they can go
// on, or leave with EXIT, while it shows. Always plain text, since messages
// quote file names and typed entries.
void showMessageBox(QWidget* page, const QString& message);
// A question over the page, waited for: true for yes.
[[nodiscard]] bool askQuestion(QWidget* page, const QString& question);
// The last word before the program ends: it waits to be read.
void showLastMessage(const QString& message);
// The text as a sentence: with one full stop at its end (the core's texts
// have none).
[[nodiscard]] QString sentence(const QString& text);
// A file or folder name, given as the system's bytes, as messages show it:
// its control characters escaped, so that it cannot break a line.
[[nodiscard]] QString shownFileName(const std::string& bytes);
