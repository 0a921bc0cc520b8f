#include "file_list.h"

#include "shown_file_name.h"

#include <QAbstractListModel>
#include <QPainter>
#include <QTextOption>

#include <algorithm>

namespace {

// A name as its row shows it: a newline, a tab or another control character
// would break the row in two, and the second part pass for a file's name.
QString shownRow(const QString& name)
{
    const bool plain
        = std::none_of(name.begin(), name.end(), [](QChar c) { return aircraft::isEscapedInFileNames(c.unicode()); });
    return plain ? name : QString::fromStdString(aircraft::shownFileName(name.toStdString()));
}

} // namespace

// The list's names, as the view asks for them.
class FileListRows : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(names.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid))
            return {};
        if (role == Qt::DisplayRole)
            return shownRow(names[index.row()]);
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
    , rows_(new FileListRows(this))
{
    setModel(rows_);
}

void FileList::setNames(const QStringList& names)
{
    rows_->setNames(names);
    describe();
}

void FileList::setEmptyText(const QString& text)
{
    emptyText_ = text;
    describe();
}

void FileList::describe() { setAccessibleDescription(names().isEmpty() ? emptyText_ : QString()); }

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

#include "file_list.moc"
