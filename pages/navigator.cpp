#include "navigator.h"

#include "airpar.h"
#include "airpar2.h"
#include "colpar.h"
#include "edit_row.h"
#include "error.h"
#include "filepick.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>

#include <utility>
#include <vector>

namespace {

constexpr PageId allPages[] = {PageId::filepick, PageId::airpar, PageId::airpar2, PageId::colpar, PageId::filmod3};

// What the frame's own close control means on each page.
Trigger frameClose(PageId id)
{
    switch (id) {
    case PageId::filepick: return Trigger::exitButton;
    case PageId::filmod3: return Trigger::ok;
    default: return Trigger::returnButton;
    }
}

void showMessageBox(QWidget* page, const QString& message)
{
    // Not modal: the user can go on, or leave with EXIT, while it shows.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("vantorel4"), message, QMessageBox::Ok, page);
    box->setTextFormat(Qt::PlainText); // file names and typed text are never markup
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    box->raise();
    box->activateWindow();
}

// The last word before the program ends: it waits to be read.
void showLastMessage(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("vantorel4"), message, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// The program's own help: installed, or beside the program in a build.
QStringList programHelpFolders()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    return {programFolder, QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral(VANTOREL4_DATADIR)))};
}

} // namespace

Navigator::Navigator()
    : beep([] { QApplication::beep(); })
    , showMessage(showMessageBox)
    , tellBeforeExit(showLastMessage)
    , helpFolders(programHelpFolders())
{
    qApp->installEventFilter(this);
}

Navigator::~Navigator()
{
    qApp->removeEventFilter(this);
    for (QWidget* page : pages_)
        delete page;
    // Pages closed earlier wait for deletion; do it before Qt goes away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    try {
        file_.closeAll();
    } catch (const aircraft::AircraftError&) {
        // Nothing is left to tell it to at this point.
    }
}

void Navigator::start() { show(PageId::filepick); }

void Navigator::chooseFile(const std::string& name)
{
    chosen_ = name;
    fire(PageId::filepick, Trigger::fileChosen);
}

void Navigator::fire(PageId page, Trigger trigger)
{
    using enum PageId;
    using A = Action;
    // Each row's steps run in this order; there are no other transitions.
    static const std::vector<std::tuple<PageId, Trigger, std::vector<Step>>> transitions = {
        {filepick, Trigger::fileChosen, {{A::openChosenFile}, {A::showAfresh, airpar}, {A::hide, filepick}}},
        {filepick, Trigger::exitButton, {{A::exitProgram}}},
        {airpar, Trigger::more, {{A::show, airpar2}, {A::hide, airpar}}},
        {airpar, Trigger::colors, {{A::show, colpar}, {A::hide, airpar}}},
        {airpar, Trigger::returnButton, {{A::closeFiles}, {A::show, filepick}, {A::close, airpar}}},
        {airpar, Trigger::exitButton, {{A::exitProgram}}},
        {airpar2, Trigger::returnButton, {{A::closeFiles}, {A::show, filepick}, {A::close, airpar2}}},
        {airpar2, Trigger::exitButton, {{A::exitProgram}}},
        {colpar, Trigger::returnButton, {{A::show, airpar}, {A::close, colpar}}},
        {colpar, Trigger::exitButton, {{A::exitProgram}}},
        {filmod3, Trigger::ok, {{A::hide, filmod3}}},
        {airpar, Trigger::write, {{A::show, filmod3}}},
        {airpar2, Trigger::write, {{A::show, filmod3}}},
        {colpar, Trigger::write, {{A::show, filmod3}}},
    };
    for (const auto& [from, on, steps] : transitions) {
        if (from != page || on != trigger)
            continue;
        try {
            for (const Step& step : steps)
                run(step);
        } catch (const aircraft::AircraftError& e) {
            // A file whose flight page could not be prepared is not kept open.
            if (trigger == Trigger::fileChosen)
                file_.closeAll();
            showMessage(this->page(page), QString::fromStdString(e.what()));
        }
        return;
    }
}

void Navigator::run(const Step& step)
{
    switch (step.action) {
    case Action::openChosenFile: file_.open(chosen_); break;
    case Action::closeFiles: {
        // The file is closed whatever happens; a failed sync is still told.
        try {
            file_.closeAll();
        } catch (const aircraft::AircraftError& e) {
            showMessage(nullptr, QString::fromStdString(e.what()));
        }
        break;
    }
    case Action::show: show(step.page); break;
    case Action::showAfresh:
        close(step.page);
        show(step.page);
        break;
    case Action::hide: hide(step.page); break;
    case Action::close: close(step.page); break;
    case Action::exitProgram: exitProgram(); break;
    }
}

bool Navigator::write(QWidget* page, const QString& what, const std::function<void(aircraft::AircraftFile&)>& op)
{
    try {
        op(file_);
    } catch (const aircraft::AircraftError& e) {
        showMessage(page, what + QStringLiteral(": ") + QString::fromStdString(e.what()) + QLatin1Char('.'));
        return false;
    }
    if (auto id = idOf(page))
        fire(*id, Trigger::write);
    beep();
    return true;
}

void Navigator::show(PageId id)
{
    QWidget*& page = pages_[index(id)];
    if (!page) {
        page = create(id);
        page->installEventFilter(this);
    }
    states_[index(id)] = PageState::shown;
    page->show();
    page->raise();
    page->activateWindow();
}

void Navigator::hide(PageId id)
{
    if (QWidget* page = pages_[index(id)]; page && states_[index(id)] == PageState::shown) {
        page->hide();
        states_[index(id)] = PageState::hidden;
    }
}

void Navigator::close(PageId id)
{
    // The page may be closing from inside one of its own handlers, so it is
    // dropped from here at once but deleted when that handler has returned.
    if (QWidget* page = std::exchange(pages_[index(id)], nullptr)) {
        page->removeEventFilter(this);
        page->hide();
        page->deleteLater();
    }
    states_[index(id)] = PageState::closed;
}

void Navigator::exitProgram()
{
    QString problem;
    try {
        file_.closeAll();
    } catch (const aircraft::AircraftError& e) {
        problem = QString::fromStdString(e.what());
    }
    help_.reset();
    for (PageId id : allPages)
        close(id);
    if (!problem.isEmpty())
        tellBeforeExit(problem);
    // exit, not quit: quit would ask the pages, whose frame close means Return.
    QCoreApplication::exit(0);
}

void Navigator::setHelpFile(const QString& name) { helpFile_ = name; }

PageState Navigator::state(PageId id) const { return states_[index(id)]; }

QWidget* Navigator::page(PageId id) const { return pages_[index(id)]; }

std::optional<PageId> Navigator::idOf(const QObject* page) const
{
    for (PageId id : allPages)
        if (page && pages_[index(id)] == page)
            return id;
    return std::nullopt;
}

QWidget* Navigator::create(PageId id)
{
    switch (id) {
    case PageId::filepick: return new FilePick(*this);
    case PageId::airpar: return new AirPar(*this);
    case PageId::airpar2: return new AirPar2(*this);
    case PageId::colpar: return new ColPar(*this);
    case PageId::filmod3: return new FilMod3(*this);
    }
    return nullptr;
}

bool Navigator::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        if (!helpFile_.isEmpty())
            showHelp();
        return true;
    }
    if (auto id = idOf(watched); id && event->type() == QEvent::Close) {
        event->ignore();
        fire(*id, frameClose(*id));
        return true;
    }
    return false;
}

void Navigator::showHelp()
{
    for (const QString& folder : helpFolders) {
        QFileInfo info(QDir(folder), helpFile_);
        if (!info.isFile())
            continue;
        if (!help_) {
            help_ = std::make_unique<QTextBrowser>();
            help_->setObjectName(QStringLiteral("help"));
            help_->setWindowTitle(QStringLiteral("vantorel4 Help"));
            // Links within the help only: nothing outside it is opened.
            help_->setOpenLinks(false);
            connect(help_.get(), &QTextBrowser::anchorClicked, help_.get(), [this](const QUrl& link) {
                if (link.isRelative() && link.path().isEmpty())
                    help_->scrollToAnchor(link.fragment());
            });
            help_->resize(640, 560);
        }
        help_->setSource(QUrl::fromLocalFile(info.absoluteFilePath()), QTextDocument::HtmlResource);
        help_->show();
        help_->raise();
        help_->activateWindow();
        return;
    }
    showMessage(QApplication::activeWindow(), QStringLiteral("The help file \"%1\" was not found in %2.")
                                                  .arg(helpFile_, helpFolders.join(QStringLiteral(" or "))));
}

void createNavigationButtons(QWidget* page, Navigator& navigator, PageId id, std::span<const NavigationButton> buttons)
{
    for (const NavigationButton& b : buttons) {
        auto* button = static_cast<QPushButton*>(createControl(page, b.control));
        QObject::connect(button, &QPushButton::clicked, page,
                         [&navigator, id, trigger = b.trigger] { navigator.fire(id, trigger); });
    }
}

QStringList buttonNames(std::span<const NavigationButton> buttons)
{
    QStringList names;
    for (const NavigationButton& b : buttons)
        names << QString::fromLatin1(b.control.name);
    return names;
}
