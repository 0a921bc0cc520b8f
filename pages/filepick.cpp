#include "filepick.h"


#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>

namespace {

// The tables keep their hand-made layout.
// clang-format off
constexpr ControlRow controls[] = {
    {"picture", Kind::picture, 0, 0, 6000, 6930, ":/assets/welcome.svg"},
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

// *.AIR in any letter case.
bool isAircraftName(std::string_view name)
{
    constexpr std::string_view extension = ".air";
    return name.size() > extension.size()
           && std::equal(extension.begin(), extension.end(), name.end() - extension.size(),
                         [](char e, char c) { return e == std::tolower(static_cast<unsigned char>(c)); });
}

} // namespace

QString FilePick::longestName() const
{
    QString longest;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->text().size() > longest.size())
            longest = list_->item(i)->text();
    return longest;
}

FilePick::FilePick(const PageLinks& links)
    : choose_(links.choose)
{
    setUpPage(this, twipsRect(45, 345, 9495, 6375), QStringLiteral("   WELCOME TO VANTOREL 4.06"));
    QIcon spanner;
    // Pixmaps, not files: a file would load the icon engine plugins at start.
    spanner.addPixmap(QPixmap(QStringLiteral(":/assets/vantorel4-16.png")));
    spanner.addPixmap(QPixmap(QStringLiteral(":/assets/vantorel4-32.png")));
    setWindowIcon(spanner);
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, darkRed);
    setPalette(ground);

    createControls(this, controls);

    list_ = control<FileList>(this, "File1");
    list_->setAccessibleName(QStringLiteral("Aircraft files"));
    for (const Listed& file : aircraftFiles(".")) {
        auto* item = new QListWidgetItem(file.shown, list_);
        item->setData(Qt::UserRole, QByteArray::fromStdString(file.name));
    }
    // What looks highlighted is what Enter opens.
    list_->setCurrentRow(0);
    control<FileList>(this, "File1")
        ->setEmptyText(QStringLiteral("No .AIR files in %1\n\nTo open others, start vantorel4 with their folder, or open "
                                      "a .AIR file from the file manager.")
                           .arg(QDir::toNativeSeparators(QDir::currentPath())));
    // Room for the longest name beside the frame and item margins, any height.
    fitFont(list_, longestName(), {list_->width() - 2 * list_->frameWidth() - 8, 10000});
    list_->installEventFilter(this);

    createNavigationButtons(this, links, navigationButtons);
    setFocusOrder(this, QStringList{QStringLiteral("File1")} << buttonNames(navigationButtons));
    list_->setFocus();

    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { chooseHighlighted(); });
}

std::vector<FilePick::Listed> FilePick::aircraftFiles(const std::string& folder)
{
    // The system's own listing: Qt's leaves out names that are not UTF-8.
    std::vector<Listed> files;
    std::error_code unreadable;
    for (const auto& entry : std::filesystem::directory_iterator(folder, unreadable)) {
        std::string name = entry.path().filename().string();
        std::error_code vanished;
        if (name.starts_with('.') || !isAircraftName(name) || !entry.is_regular_file(vanished))
            continue;
        files.push_back({QFile::decodeName(QByteArray::fromStdString(name)), std::move(name)});
    }
    std::sort(files.begin(), files.end(), [](const Listed& a, const Listed& b) {
        return a.shown.compare(b.shown, Qt::CaseInsensitive) < 0;
    });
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
    QListWidgetItem* item = list_->currentItem();
    if (item && item->isSelected())
        choose_(item->data(Qt::UserRole).toByteArray().toStdString());
}
