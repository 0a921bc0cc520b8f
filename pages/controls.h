#pragma once

#include "fonts.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <span>

enum class Kind { label, button, entry, picture, fileList };

// The colour pairs the pages use: text colour on a ground colour.
enum class Look { standard, red, yellow, black, lightGrey, grey, lightCyan };

// One row of a page's control table.
struct ControlRow {
    const char* name;
    Kind kind;
    int left, top, width, height; // twips
    const char* text = ""; // a picture's resource name
    Font font = {};
    Look look = Look::standard;
    bool breakAtBlankRuns = false; // show each blank-separated part on a line of its own
};

inline const QColor darkRed{128, 0, 0};

// Makes `page` a top-level page window: client area, caption, a frame with a
// close control and no minimise or maximise button.
void setUpPage(QWidget* page, const QRect& clientArea, const QString& caption);

class FileList;
class Picture;
class QLabel;
class QLineEdit;
class WrappingButton;

// The row's control, made as its own type: QLabel, WrappingButton,
// QLineEdit, Picture or FileList, as the row's kind says.
template <typename T> T* createControl(QWidget* page, const ControlRow& row);
extern template QLabel* createControl<QLabel>(QWidget*, const ControlRow&);
extern template WrappingButton* createControl<WrappingButton>(QWidget*, const ControlRow&);
extern template QLineEdit* createControl<QLineEdit>(QWidget*, const ControlRow&);
extern template Picture* createControl<Picture>(QWidget*, const ControlRow&);
extern template FileList* createControl<FileList>(QWidget*, const ControlRow&);
// Each row's control, of its kind.
void createControls(QWidget* page, std::span<const ControlRow> rows);
// Sets the keyboard focus order to the named controls, in this order.
void setFocusOrder(QWidget* page, const QStringList& names);
template <typename T = QWidget> T* control(const QWidget* page, const char* name)
{
    return page->findChild<T*>(QString::fromLatin1(name));
}
