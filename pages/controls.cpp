/*
 * Builds a page's widgets from a table of ControlRow values, then sets the order in which they
 * take the focus. createControls picks the widget type from a row's kind, and createControl has
 * Made construct it before giving it name, geometry, font, colours and fitted text. The object
 * name is the link to later code: setFocusOrder and the header's control() find widgets by it, so
 * two controls of a page should not share one.
 */
#include "controls.h"

#include "file_list.h"
#include "picture.h"
#include "twips.h"
#include "wrapping_button.h"

#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

void setUpPage(QWidget* page, const QRect& clientArea, const QString& caption)
{
    // CustomizeWindowHint turns off the default title bar hints, so that only those listed here
    // apply.
    page->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    page->setWindowTitle(caption);
    page->setGeometry(clientArea);
}

namespace {

QColor textColour(Look look)
{
    switch (look) {
    case Look::red: return {255, 0, 0};
    case Look::yellow: return {255, 255, 0};
    case Look::black: return Qt::black;
    // An invalid colour means that the look sets none; applyLook tests for it with isValid().
    default: return {};
    }
}

QColor groundColour(Look look)
{
    switch (look) {
    case Look::lightGrey: return {192, 192, 192};
    case Look::grey: return {128, 128, 128};
    case Look::lightCyan: return {128, 255, 255};
    default: return {};
    }
}

void applyLook(QWidget* w, Look look)
{
    // A standard control gets no palette of its own and keeps following the application's.
    if (look == Look::standard)
        return;
    QPalette palette = w->palette();
    if (QColor text = textColour(look); text.isValid())
        palette.setColor(QPalette::WindowText, text);
    // A ground colour brings black text with it, so that a theme with light text stays readable on
    // it. Labels draw with Window and WindowText, entries and lists with Base and Text, hence both
    // pairs.
    if (QColor ground = groundColour(look); ground.isValid()) {
        palette.setColor(QPalette::Window, ground);
        palette.setColor(QPalette::Base, ground);
        palette.setColor(QPalette::WindowText, Qt::black);
        palette.setColor(QPalette::Text, Qt::black);
        // Without this a plain label would not paint its ground colour.
        w->setAutoFillBackground(true);
    }
    w->setPalette(palette);
}

QLabel* createLabel(QWidget* page, const ControlRow& row)
{
    auto* label = new QLabel(page);
    label->setTextFormat(Qt::PlainText); // texts from files must never be read as markup
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QString text = QString::fromUtf8(row.text);
    // For example, "A=LEFT WING   B=TAIL C=NOSE" becomes three lines: the run of three blanks and
    // the lone blank before "C=" each turn into one line break, while the blank in "LEFT WING"
    // stays. Trimming first avoids empty lines at the ends, and the accessible name keeps the text
    // unbroken.
    if (row.breakAtBlankRuns) {
        // Each part stands on its own line, whatever the font's widths.
        label->setAccessibleName(text);
        // A part ends at a run of blanks, or at a lone blank before the next
        // "X=" part.
        text = text.trimmed().replace(QRegularExpression(QStringLiteral(" {2,}| (?=[A-Z]=)")), QStringLiteral("\n"));
    }
    label->setText(text);
    return label;
}

} // namespace

namespace {

// Each kind of control, made as its own type.
template <typename T> struct Made;
// The primary template has no body, so createControl with a type not specialised here does not
// compile.
template <> struct Made<QLabel> {
    static constexpr Kind kind = Kind::label;
    static QLabel* make(QWidget* page, const ControlRow& row) { return createLabel(page, row); }
};
template <> struct Made<WrappingButton> {
    static constexpr Kind kind = Kind::button;
    static WrappingButton* make(QWidget* page, const ControlRow& row)
    {
        return new WrappingButton(QString::fromUtf8(row.text), page);
    }
};
template <> struct Made<QLineEdit> {
    static constexpr Kind kind = Kind::entry;
    static QLineEdit* make(QWidget* page, const ControlRow&) { return new QLineEdit(page); }
};
template <> struct Made<Picture> {
    static constexpr Kind kind = Kind::picture;
    static Picture* make(QWidget* page, const ControlRow& row)
    {
        return new Picture(QString::fromLatin1(row.text), page);
    }
};
template <> struct Made<FileList> {
    static constexpr Kind kind = Kind::fileList;
    static FileList* make(QWidget* page, const ControlRow&) { return new FileList(page); }
};

// Texts the table gives are fitted to their control; lists, entries and
// pictures have none.
void fitText(QLabel* label) { fitFont(label, label->text(), label->size()); }
// The text gets less room than the button has: one of 100 by 30 pixels fits its text into 92 by
// 24.
void fitText(QPushButton* button) { fitFont(button, button->text(), button->size() - QSize(8, 6)); }
void fitText(QWidget*) { }

} // namespace

template <typename T> T* createControl(QWidget* page, const ControlRow& row)
{
    // Catches, in builds with assertions, a caller whose type disagrees with the row's kind.
    Q_ASSERT_X(row.kind == Made<T>::kind, "createControl", row.name);
    T* w = Made<T>::make(page, row);
    w->setObjectName(QString::fromLatin1(row.name));
    w->setGeometry(twipsRect(row.left, row.top, row.width, row.height));
    w->setFont(pageFont(row.font));
    applyLook(w, row.look);
    // Comes last: it reads the size set by setGeometry, and a later setFont would replace the
    // fitted font.
    fitText(w);
    return w;
}

// The header declares these extern, so they must be instantiated here. A new kind needs a line
// here, a Made specialisation and a case in createControls.
template QLabel* createControl<QLabel>(QWidget*, const ControlRow&);
template WrappingButton* createControl<WrappingButton>(QWidget*, const ControlRow&);
template QLineEdit* createControl<QLineEdit>(QWidget*, const ControlRow&);
template Picture* createControl<Picture>(QWidget*, const ControlRow&);
template FileList* createControl<FileList>(QWidget*, const ControlRow&);

void createControls(QWidget* page, std::span<const ControlRow> rows)
{
    for (const ControlRow& row : rows) {
        switch (row.kind) {
        case Kind::label: createControl<QLabel>(page, row); break;
        case Kind::button: createControl<WrappingButton>(page, row); break;
        case Kind::entry: createControl<QLineEdit>(page, row); break;
        case Kind::picture: createControl<Picture>(page, row); break;
        case Kind::fileList: createControl<FileList>(page, row); break;
        }
    }
}

void setFocusOrder(QWidget* page, const QStringList& names)
{
    // One pass over the page's controls, not one search for each name.
    QHash<QString, QWidget*> controls;
    // Direct children only, so widgets inside a composite control cannot be picked up by name.
    for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        controls.insert(w->objectName(), w);
    QWidget* previous = nullptr;
    for (const QString& name : names) {
        // Each name must be that of a direct child of the page: an unknown one yields null, and w
        // is used without a further test.
        QWidget* w = controls.value(name);
        Q_ASSERT_X(w, "setFocusOrder", qPrintable(name));
        w->setFocusPolicy(Qt::StrongFocus);
        // Tab order is set pair by pair: A, B, C gives (A, B) and then (B, C), and the first
        // control has no predecessor.
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}
