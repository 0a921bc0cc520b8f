#include "controls.h"

#include <QAbstractListModel>
#include <QFont>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QResource>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QtEndian>

void registerFontSubstitutes()
{
    QFont::insertSubstitutions(
        QStringLiteral("MS Sans Serif"),
        {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
}

QFont pageFont(Font font)
{
    // Naming the family is most of making a font: it is named once. (The
    // copy is set apart by its size before any text is measured with it.)
    static const QFont family(QStringLiteral("MS Sans Serif"));
    QFont f = family;
    f.setPointSizeF(font.points);
    f.setBold(font.bold);
    return f;
}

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

// Our fonts run wider than the ones the layouts were drawn for: a text that
// would not fit its box is set a little smaller rather than cut off.

// The point size at which the text fits the room, or the font's own.
double fittedPoints(const QFont& font, const QString& text, QSize room)
{
    // Most texts fit on one line: one measure, and no wrapping to work out.
    const QFontMetrics wantedMetrics(font);
    const double wanted = font.pointSizeF();
    if (!text.contains(QLatin1Char('\n')) && wantedMetrics.horizontalAdvance(text) <= room.width()
        && wantedMetrics.height() <= room.height())
        return wanted;
    QFont f = font;
    double points = wanted;
    for (; points - 0.25 >= wanted * 0.6; points -= 0.25) {
        f.setPointSizeF(points);
        QRect needed = QFontMetrics(f).boundingRect(QRect(QPoint(), room), Qt::TextWordWrap, text);
        if (needed.width() <= room.width() && needed.height() <= room.height())
            break;
    }
    return points;
}

// What a fit depends on: the font's face and size, the room and the text.
// (QFont::key() would do, but builds a long string at every call.)
struct FitKey {
    QString family;
    double points;
    int weight;
    bool italic;
    QSize room;
    QString text;
    bool operator==(const FitKey&) const = default;
};

size_t qHash(const FitKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.family, k.points, k.weight, k.italic, k.room.width(), k.room.height(), k.text);
}

} // namespace

void fitFont(QWidget* w, const QString& text, QSize room)
{
    if (text.isEmpty())
        return;
    // Pages are prepared afresh for every file with the same texts: measure
    // each text once.
    static QHash<FitKey, double> fitted;
    QFont f = w->font();
    const FitKey key{f.family(), f.pointSizeF(), f.weight(), f.italic(), room, text};
    if (fitted.size() > 4096) // texts typed into the displays pass by too
        fitted.clear();
    auto found = fitted.constFind(key);
    const double points = found != fitted.constEnd() ? *found : *fitted.insert(key, fittedPoints(f, text, room));
    if (points != f.pointSizeF()) {
        f.setPointSizeF(points);
        w->setFont(f);
    }
}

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

void WrappingButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.drawItemText(area, Qt::AlignCenter | Qt::TextWordWrap, palette(), isEnabled(), text(),
                         QPalette::ButtonText);
}

void WrappingButton::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

class FileList::Rows : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(names.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid))
            return {};
        if (role == Qt::DisplayRole)
            return names[index.row()];
        if (role == Qt::SizeHintRole && size.isValid())
            return size;
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
    }

    void setNames(const QStringList& shown)
    {
        beginResetModel();
        names = shown;
        endResetModel();
    }

    QStringList names;
    QSize size;
};

FileList::FileList(QWidget* parent)
    : QListView(parent)
    , rows_(new Rows(this))
{
    setModel(rows_);
}

void FileList::setNames(const QStringList& names) { rows_->setNames(names); }

const QStringList& FileList::names() const { return rows_->names; }

void FileList::setRowSize(QSize size)
{
    rows_->size = size;
    scheduleDelayedItemsLayout();
}

void FileList::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (!names().isEmpty() || emptyText_.isEmpty())
        return;
    QPainter painter(viewport());
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.75);
    painter.setFont(small);
    painter.setPen(QColor(80, 80, 80)); // grey, yet readable on the light grey ground
    QTextOption wrap(Qt::AlignLeft | Qt::AlignTop);
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    painter.drawText(QRectF(viewport()->rect().adjusted(4, 4, -4, -4)), emptyText_, wrap);
}

QImage ownPicture(const QString& resource)
{
    // Width and height, then the pixels as a QPixmap holds them; see
    // render_pixels.cpp. Stored uncompressed, they are used where they lie.
    auto* data = new QByteArray(QResource(resource).uncompressedData());
    Q_ASSERT_X(data->size() >= 8, "ownPicture", qPrintable(resource));
    const auto* size = reinterpret_cast<const quint32*>(data->constData());
    const int width = static_cast<int>(qFromLittleEndian(size[0]));
    const int height = static_cast<int>(qFromLittleEndian(size[1]));
    Q_ASSERT_X(data->size() == 8 + qsizetype(width) * height * 4, "ownPicture", qPrintable(resource));
    return QImage(
        reinterpret_cast<const uchar*>(data->constData() + 8), width, height, width * 4,
        QImage::Format_ARGB32_Premultiplied, [](void* pixels) { delete static_cast<QByteArray*>(pixels); }, data);
}

Picture::Picture(const QString& resource, QWidget* page)
    : QWidget(page)
    , resource_(resource)
{
}

void Picture::paintEvent(QPaintEvent*)
{
    if (drawn_.isNull())
        drawn_ = ownPicture(resource_);
    // In bands of rows: Qt hands the blending of a larger area under an
    // uneven clip, as the texts over the picture make, to a pool of threads
    // that take longer to start than the blending takes.
    constexpr int band = 64;
    QPainter painter(this);
    for (int y = 0; y < drawn_.height(); y += band)
        painter.drawImage(QPoint(0, y), drawn_, QRect(0, y, drawn_.width(), band));
}
