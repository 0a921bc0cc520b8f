#include "controls.h"

#include "file_list.h"
#include "picture.h"
#include "wrapping_button.h"

#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

void setUpPage(QWidget* page, const QRect& clientArea, const QString& caption)
{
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
    if (look == Look::standard)
        return;
    QPalette palette = w->palette();
    if (QColor text = textColour(look); text.isValid())
        palette.setColor(QPalette::WindowText, text);
    if (QColor ground = groundColour(look); ground.isValid()) {
        palette.setColor(QPalette::Window, ground);
        palette.setColor(QPalette::Base, ground);
        palette.setColor(QPalette::WindowText, Qt::black);
        palette.setColor(QPalette::Text, Qt::black);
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

QWidget* createControl(QWidget* page, const ControlRow& row)
{
    QWidget* w = nullptr;
    switch (row.kind) {
    case Kind::label: w = createLabel(page, row); break;
    case Kind::button: w = new WrappingButton(QString::fromUtf8(row.text), page); break;
    case Kind::entry: w = new QLineEdit(page); break;
    case Kind::picture: w = new Picture(QString::fromLatin1(row.text), page); break;
    case Kind::fileList: w = new FileList(page); break;
    }
    w->setObjectName(QString::fromLatin1(row.name));
    w->setGeometry(twipsRect(row.left, row.top, row.width, row.height));
    w->setFont(pageFont(row.font));
    applyLook(w, row.look);
    if (auto* label = qobject_cast<QLabel*>(w))
        fitFont(label, label->text(), label->size());
    if (auto* button = qobject_cast<QPushButton*>(w))
        fitFont(button, button->text(), button->size() - QSize(8, 6));
    return w;
}

void createControls(QWidget* page, std::span<const ControlRow> rows)
{
    for (const ControlRow& row : rows)
        createControl(page, row);
}

void setFocusOrder(QWidget* page, const QStringList& names)
{
    // One pass over the page's controls, not one search for each name.
    QHash<QString, QWidget*> controls;
    for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        controls.insert(w->objectName(), w);
    QWidget* previous = nullptr;
    for (const QString& name : names) {
        QWidget* w = controls.value(name);
        Q_ASSERT_X(w, "setFocusOrder", qPrintable(name));
        w->setFocusPolicy(Qt::StrongFocus);
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}
