#include "filepick.h"

#include "controls.h"
#include "navigator.h"

#include <QDir>
#include <QKeyEvent>
#include <QListWidget>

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

} // namespace

QString FilePick::longestName() const
{
    QString longest;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->text().size() > longest.size())
            longest = list_->item(i)->text();
    return longest;
}

FilePick::FilePick(Navigator& navigator)
    : navigator_(navigator)
{
    setUpPage(this, twipsRect(45, 345, 9495, 6375), QStringLiteral("   WELCOME TO VANTOREL 4.06"));
    QIcon spanner;
    // Pixels, not files: a file would load the icon engine and image plugins.
    spanner.addPixmap(QPixmap::fromImage(ownPicture(QStringLiteral(":/assets/vantorel4-16.pixels"))));
    spanner.addPixmap(QPixmap::fromImage(ownPicture(QStringLiteral(":/assets/vantorel4-32.pixels"))));
    setWindowIcon(spanner);
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, darkRed);
    setPalette(ground);

    createControls(this, controls);

    list_ = control<QListWidget>(this, "File1");
    list_->setAccessibleName(QStringLiteral("Aircraft files"));
    list_->addItems(aircraftFiles(QDir::currentPath()));
    // Room for the longest name beside the frame and item margins, any height.
    fitFont(list_, longestName(), {list_->width() - 2 * list_->frameWidth() - 8, 10000});
    list_->installEventFilter(this);

    createNavigationButtons(this, navigator_, PageId::filepick, navigationButtons);
    setFocusOrder(this, QStringList{QStringLiteral("File1")} << buttonNames(navigationButtons));
    list_->setFocus();

    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { chooseHighlighted(); });
}

QStringList FilePick::aircraftFiles(const QString& folder)
{
    QDir dir(folder);
    dir.setFilter(QDir::Files | QDir::NoDotAndDotDot);
    dir.setNameFilters({QStringLiteral("*.AIR")});
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    // Name filters match without regard to case unless told otherwise.
    return dir.entryList();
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
        navigator_.chooseFile(item->text());
}
