#pragma once

#include <QColor>
#include <QImage>
#include <QListView>
#include <QPushButton>
#include <QRect>
#include <QString>

#include <QStringList>

#include <span>

class QWidget;

// Page layouts are given in twips; Qt's device-independent pixels are 1/96
// inch, so 15 twips make one pixel and high-DPI scaling does the rest.
constexpr int twipsPerPixel = 15;
constexpr int px(int twips) { return (twips + twipsPerPixel / 2) / twipsPerPixel; }
inline QRect twipsRect(int left, int top, int width, int height) { return {px(left), px(top), px(width), px(height)}; }

enum class Kind { label, button, entry, picture, fileList };

// The colour pairs the pages use: text colour on a ground colour.
enum class Look { standard, red, yellow, black, lightGrey, grey, lightCyan };

struct Font {
    double points = 9.75;
    bool bold = true;
};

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

// The fonts the pages ask for are an old desktop's; map them to metric-close
// ones that are installed.
void registerFontSubstitutes();
QFont pageFont(Font font);

// Makes `page` a top-level page window: client area, caption, a frame with a
// close control and no minimise or maximise button.
void setUpPage(QWidget* page, const QRect& clientArea, const QString& caption);

QWidget* createControl(QWidget* page, const ControlRow& row);
// Sets the control's font smaller where the text would not fit the room.
void fitFont(QWidget* w, const QString& text, QSize room);
void createControls(QWidget* page, std::span<const ControlRow> rows);
// Sets the keyboard focus order to the named controls, in this order.
void setFocusOrder(QWidget* page, const QStringList& names);
template <typename T = QWidget> T* control(const QWidget* page, const char* name)
{
    return page->findChild<T*>(QString::fromLatin1(name));
}

// A push button whose caption wraps at blanks inside the button. Enter and
// keypad Enter press it, as the space bar does.
class WrappingButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// A list of names, one row each, held as they are given: no item object
// for each row, so that a folder of thousands is listed without a wait.
// While it holds nothing it says in grey what it would hold.
class FileList : public QListView {
public:
    explicit FileList(QWidget* parent);
    void setNames(const QStringList& names);
    [[nodiscard]] const QStringList& names() const;
    // Every row this size, so that the list need measure none; an invalid
    // size has each row measured.
    void setRowSize(QSize size);
    void setEmptyText(const QString& text) { emptyText_ = text; }
    [[nodiscard]] const QString& emptyText() const { return emptyText_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Rows;
    Rows* rows_;
    QString emptyText_;
};

// One of the program's own pictures, from the pixels rendered from it when
// the program was built (assets/render_pixels.cpp).
QImage ownPicture(const QString& resource);

// One of the program's own pictures, drawn unscaled at the top left. It is
// read when first painted, so that a page appears without waiting for it.
class Picture : public QWidget {
public:
    Picture(const QString& resource, QWidget* page);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString resource_;
    QImage drawn_;
};
