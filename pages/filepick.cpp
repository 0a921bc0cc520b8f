#include "filepick.h"

#include "file_list.h"
#include "folder_listing.h"
#include "messages.h"
#include "picture.h"
#include "twips.h"

#include <QDir>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace {

// The tables keep their hand-made layout.
// clang-format off
constexpr ControlRow controls[] = {
    {"picture", Kind::picture, 0, 0, 6000, 6930, ":/assets/welcome.pixels"},
    {"Label1", Kind::label, 1920, 240, 7095, 615,
     " Choose the plane  to modify by Double-Clicking its file name in the    list below, or highlight the file name "
     "in dark blue and press Enter.",
     {12, false}, Look::lightGrey},
    {"Label3", Kind::label, 7560, 1320, 1815, 255, "FILES", {12, true}, Look::grey},
    {"Label2", Kind::label, 5880, 1560, 1575, 1815,
     "Sim1=Cessna Sim2=Lear   Sim3=Sailpln  Sim4=Sopw   Sim5=Extra     Sim6=737", {12, false}, Look::lightGrey},
    {"File1", Kind::fileList, 7560, 1560, 1815, 2760, "", {12, false}, Look::lightGrey},
};

constexpr NavigationButton navigationButtons[] = {
    {{"Command1", Kind::button, 7800, 5520, 1455, 495, "EXIT", {13.5, true}}, Trigger::exitButton},
};
// clang-format on

// The width of the widest row, when every name is one line of Latin
// characters that the list's own font has: all rows are then as high as each
// other. Zero otherwise.
int widestPlainRow(const FileList& list, const QStringList& names)
{
    if (names.isEmpty())
        return 0;
    struct Glyph {
        bool measured = false;
        bool plain = false;
        qreal advance = 0;
    };
    std::array<Glyph, 0x250> glyphs{};
    const QFontMetricsF metrics(list.font());
    QList<qreal> bounds; // each name's advances added up
    bounds.reserve(names.size());
    for (const QString& name : names) {
        qreal sum = 0;
        for (QChar c : name) {
            if (c.unicode() >= glyphs.size())
                return 0;
            Glyph& g = glyphs[c.unicode()];
            if (!g.measured)
                g = {true, c.isPrint() && metrics.inFont(c), metrics.horizontalAdvance(c)};
            if (!g.plain)
                return 0;
            sum += g.advance;
        }
        bounds.push_back(sum);
    }
    // Kerning and ligatures only ever narrow a text, so no name is wider than
    // its characters side by side: measured from the widest sum down, the
    // names stop mattering once their sums are no more than the widest so far.
    qsizetype widestRow = std::max_element(bounds.cbegin(), bounds.cend()) - bounds.cbegin();
    qreal widest = metrics.horizontalAdvance(names[widestRow]);
    QList<qsizetype> rows; // the few that might still be wider
    for (qsizetype row = 0; row < bounds.size(); ++row)
        if (bounds[row] > widest && row != widestRow)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end(), [&](qsizetype a, qsizetype b) { return bounds[a] > bounds[b]; });
    for (qsizetype row : rows) {
        if (bounds[row] <= widest)
            break;
        if (const qreal width = metrics.horizontalAdvance(names[row]); width > widest) {
            widest = width;
            widestRow = row;
        }
    }
    // The list's model has a row for each name, counted in an int.
    return list.sizeHintForIndex(list.model()->index(static_cast<int>(widestRow), 0)).width();
}

// As QString::toLower, and quicker for the plain ASCII most names are.
QString lowerCase(const QString& name)
{
    QString lower(name.size(), Qt::Uninitialized);
    QChar* out = lower.data();
    for (QChar c : name) {
        if (c.unicode() >= 0x80)
            return name.toLower();
        *out++ = c.unicode() >= 'A' && c.unicode() <= 'Z' ? QChar(c.unicode() - 'A' + 'a') : c;
    }
    return lower;
}

QString longestName(const QStringList& names)
{
    QString longest;
    for (const QString& name : names)
        if (name.size() > longest.size())
            longest = name;
    return longest;
}

} // namespace

FilePick::FilePick(const PageLinks& links)
    : choose_(links.choose)
{
    setUpPage(this, twipsRect(45, 345, 9495, 6375), QStringLiteral("   WELCOME TO VANTOREL 4.06"));
    QIcon spanner;
    // Pixels, not files: a file would load the icon engine and image plugins.
    spanner.addPixmap(QPixmap::fromImage(ownPicture(QStringLiteral(":/assets/vantorel4-16.pixels"))));
    spanner.addPixmap(QPixmap::fromImage(ownPicture(QStringLiteral(":/assets/vantorel4-32.pixels"))));
    spanner.addPixmap(QPixmap::fromImage(ownPicture(QStringLiteral(":/assets/vantorel4-32@2x.pixels"))));
    setWindowIcon(spanner);
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, darkRed);
    setPalette(ground);

    createControls(this, controls);

    list_ = control<FileList>(this, "File1");
    list_->setAccessibleName(QStringLiteral("Aircraft files"));
    // The folder as it is when the watch begins, and again after every
    // burst of changes another program makes to its names.
    folder_.watch(QStringLiteral("."));
    connect(&folder_, &ChangeWatch::changed, this, &FilePick::relist);
    std::optional<std::string> unreadable;
    files_ = aircraftFiles(&unreadable);
    showNames(unreadable);
    // What looks highlighted is what Enter opens.
    list_->setCurrentIndex(list_->model()->index(0, 0));
    list_->installEventFilter(this);

    createNavigationButtons(this, links, navigationButtons);
    setFocusOrder(this, QStringList{QStringLiteral("File1")} << buttonNames(navigationButtons));
    list_->setFocus();

    connect(list_, &FileList::doubleClicked, this, [this] { chooseHighlighted(); });
}

void FilePick::showNames(const std::optional<std::string>& unreadable)
{
    const QString folder = shownFileName(QDir::toNativeSeparators(QDir::currentPath()).toStdString());
    list_->setEmptyText(
        (!unreadable ? QStringLiteral("No .AIR files in %1").arg(folder)
                     : QStringLiteral("The folder \"%1\" cannot be listed: %2.")
                           .arg(folder, QString::fromStdString(*unreadable)))
        + QStringLiteral("\n\nTo open others, start vantorel4 with their folder, or open a .AIR file from the file "
                         "manager."));
    QStringList names;
    names.reserve(static_cast<qsizetype>(files_.size()));
    for (const Listed& file : files_)
        names.append(file.shown);
    list_->setNames(names);
    // Room for the longest name beside the frame and item margins, any height.
    fitFont(list_, longestName(names), {list_->width() - 2 * list_->frameWidth() - 8, 10000});
    measureRowsOnce(names);
}

void FilePick::relist()
{
    std::optional<std::string> unreadable;
    std::vector<Listed> files = aircraftFiles(&unreadable);
    const auto sameName = [](const Listed& a, const Listed& b) { return a.name == b.name; };
    if (std::equal(files.begin(), files.end(), files_.begin(), files_.end(), sameName))
        return;
    const QModelIndex current = list_->currentIndex();
    const bool highlighted = current.isValid() && list_->selectionModel()->isSelected(current);
    const int row = current.isValid() ? current.row() : 0;
    const std::string name = current.isValid() ? files_[static_cast<std::size_t>(row)].name : std::string();
    const int scrolled = list_->verticalScrollBar()->value();

    files_ = std::move(files);
    showNames(unreadable);
    if (files_.empty())
        return;
    // The same name where it is still listed; else the one now in its row.
    const auto kept = std::find_if(files_.begin(), files_.end(), [&](const Listed& f) { return f.name == name; });
    const int now = kept != files_.end() ? static_cast<int>(kept - files_.begin())
                                         : std::min(row, static_cast<int>(files_.size()) - 1);
    const QModelIndex index = list_->model()->index(now, 0);
    list_->selectionModel()->setCurrentIndex(
        index, highlighted || !current.isValid() ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate);
    list_->doItemsLayout();
    list_->verticalScrollBar()->setValue(scrolled);
    list_->scrollTo(index);
}

void FilePick::measureRowsOnce(const QStringList& names)
{
    // Measuring every row is most of the start in a crowded folder. When the
    // rows are alike, every row is given the size of the widest.
    const int widest = widestPlainRow(*list_, names);
    if (widest == 0) {
        list_->setUniformItemSizes(false);
        list_->setRowSize({});
        return;
    }
    list_->setRowSize({widest, list_->sizeHintForIndex(list_->model()->index(0, 0)).height()});
    list_->setUniformItemSizes(true);
}

std::vector<FilePick::Listed> FilePick::aircraftFiles(std::optional<std::string>* unreadable)
{
    std::vector<Listed> found;
    std::vector<QString> keys; // the shown names in lower case
    aircraft::FolderListing listing = aircraft::aircraftFilesIn(".");
    if (unreadable)
        *unreadable = std::move(listing.unreadable);
    for (std::string& name : listing.names) {
        QString shown = QString::fromUtf8(name);
        keys.push_back(lowerCase(shown));
        found.push_back({std::move(shown), std::move(name)});
    }
    // Sorted as Qt sorts names without regard to case: by the names in lower
    // case, equal ones in the folder's order.
    std::vector<std::size_t> order(found.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<Listed> files;
    files.reserve(found.size());
    for (std::size_t i : order)
        files.push_back(std::move(found[i]));
    return files;
}

bool FilePick::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            chooseHighlighted();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FilePick::chooseHighlighted()
{
    // Nothing highlighted: there is nothing to open.
    const QModelIndex current = list_->currentIndex();
    if (current.isValid() && list_->selectionModel()->isSelected(current))
        choose_(files_[static_cast<std::size_t>(current.row())].name);
}
