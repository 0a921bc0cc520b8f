#include "navigator.h"

#include "edit_row.h"
#include "error.h"
#include "notice.h"
#include "page_table.h"
#include "session.h"
#include "suspicion.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

#include <algorithm>

// help is declared before seams_ and so is built first. Its callback reads seams_ only when
// called, so it must not be called while help is being built.
Navigator::Navigator(NavigatorSeams seams)
    : help([this](const QString& message) { seams_.showMessage(QApplication::activeWindow(), message); })
    , seams_(std::move(seams))
{
    connect(&watch_, &FileWatch::reread, this, &Navigator::showOutsideChange);
    connect(&watch_, &FileWatch::lost, this,
            [this](const QString& message) { seams_.showMessage(shownPage(), message); });
}

Navigator::~Navigator()
{
    for (Page& p : pages_)
        p.window.reset();
    // Pages closed earlier wait for deletion; do it before Qt goes away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    try {
        session_.close();
    } catch (const aircraft::AircraftError&) {
        // Nothing is left to tell it to at this point.
    }
}

void Navigator::start() { show(PageId::filepick); }

void Navigator::chooseFile(const std::string& name)
{
    // A step carries no file name, so openChosenFile takes it from here.
    chosen_ = name;
    fire(PageId::filepick, Trigger::fileChosen);
}

PageLinks Navigator::linksFor(PageId id)
{
    return {
        session_,
        [this, id](Trigger trigger) { fire(id, trigger); },
        [this](const std::string& name) { chooseFile(name); },
        [this, id](const QString& message) { seams_.showMessage(page(id), message); },
        [this, id] { return mayWrite(id); },
        [this, id](const QString& question) { return mayForce(id, question); },
        [this](const aircraft::Outcome& outcome) { showChanges(outcome); },
        [this, id](const QString& what) {
            written_ = what;
            fire(id, Trigger::write);
        },
    };
}

void Navigator::fire(PageId page, Trigger trigger)
{
    const auto& transitions = pageRow(page).transitions;
    auto found = std::find_if(transitions.begin(), transitions.end(),
                              [trigger](const Transition& t) { return t.trigger == trigger; });
    if (found == transitions.end())
        return;
    try {
        for (const Step& step : found->steps)
            run(step, page);
    } catch (const aircraft::AircraftError& e) {
        // A file whose flight page could not be prepared is not kept open.
        if (trigger == Trigger::fileChosen) {
            watch_.stop();
            session_.close();
        }
        seams_.showMessage(this->page(page), sentence(QString::fromStdString(e.what())));
    }
}

void Navigator::tellOpened(PageId over)
{
    QStringList told;
    for (const std::string& notice : session_.takeNotices())
        told << sentence(QString::fromStdString(notice));
    const auto why = aircraft::suspicion(session_.file());
    suspicion_ = why ? sentence(QString::fromStdString(*why)) : QString();
    if (!suspicion_.isEmpty())
        told << suspicion_ + QStringLiteral(" You will be asked before it is first written.");
    if (!told.isEmpty())
        seams_.showMessage(page(over), told.join(QLatin1Char('\n')));
}

bool Navigator::mayWrite(PageId from)
{
    if (suspicion_.isEmpty())
        return true;
    // A no leaves suspicion_ set, so the next write asks again.
    if (!seams_.ask(page(from), suspicion_ + QStringLiteral(" Write to it all the same?")))
        return false;
    suspicion_.clear(); // once for each open
    return true;
}

bool Navigator::mayForce(PageId from, const QString& question)
{
    if (!forced_)
        forced_ = seams_.ask(page(from), question);
    return forced_;
}

void Navigator::showChanges(const aircraft::Outcome& outcome)
{
    for (const Page& p : pages_)
        if (auto* edit = qobject_cast<EditPage*>(p.window.get()))
            edit->showChanges(outcome);
}

void Navigator::run(const Step& step, PageId from)
{
    switch (step.action) {
    case Action::openChosenFile:
        suspicion_.clear();
        forced_ = false;
        session_.open(chosen_);
        watch_.follow();
        break;
    case Action::tellOpened: tellOpened(step.page); break;
    case Action::closeFiles: closeFiles(); break;
    case Action::show: show(step.page); break;
    case Action::showOver: showOver(step.page, from); break;
    case Action::showAfresh:
        close(step.page);
        show(step.page);
        break;
    case Action::hide: hide(step.page); break;
    case Action::close: close(step.page); break;
    case Action::beep: seams_.beep(); break;
    case Action::announce:
        if (auto* notice = qobject_cast<FilMod3*>(page(step.page)))
            notice->announce(written_);
        break;
    case Action::exitProgram: exitProgram(); break;
    }
}

void Navigator::make(PageId id)
{
    Page& p = pages_[index(id)];
    const PageRow& row = pageRow(id);
    if (row.setsHelpFile)
        help.setFile(QStringLiteral("vantorel4.hlp"));
    // If making the page throws, window stays null and the state stays closed, so a later show
    // tries again.
    p.window = row.make(linksFor(id));
    p.window->installEventFilter(this);
    help.addKeyTo(p.window.get());
}

void Navigator::show(PageId id)
{
    Page& p = pages_[index(id)];
    if (!p.window)
        make(id);
    p.state = PageState::shown;
    p.window->show();
    p.window->raise();
    p.window->activateWindow();
}

void Navigator::showOver(PageId id, PageId over)
{
    // The window system learns whose transient a window is as it is shown:
    // a notice shown over another page is shown anew.
    QWidget* under = page(over);
    under->winId(); // its window handle, before the notice names it
    if (QWidget* shown = page(id);
        shown && shown->windowHandle() && shown->windowHandle()->transientParent() != under->windowHandle())
        hide(id);
    Page& p = pages_[index(id)];
    if (!p.window)
        make(id);
    // The window handle must exist before the page is shown, for the transient parent to be set on
    // it.
    p.window->winId();
    p.window->windowHandle()->setTransientParent(under->windowHandle());
    show(id);
}

void Navigator::hide(PageId id)
{
    Page& p = pages_[index(id)];
    // A closed page stays closed: only a shown one becomes hidden.
    if (p.window && p.state == PageState::shown) {
        p.window->hide();
        p.state = PageState::hidden;
    }
}

void Navigator::close(PageId id)
{
    Page& p = pages_[index(id)];
    if (p.window) {
        p.window->removeEventFilter(this);
        // Hidden at once, because the deletion that reset() asks for waits for the event loop.
        p.window->hide();
        p.window.reset();
    }
    p.state = PageState::closed;
}

void Navigator::closeFiles()
{
    suspicion_.clear();
    // The file is closed whatever happens; a failed sync is still told.
    watch_.stop();
    try {
        session_.close();
    } catch (const aircraft::AircraftError& e) {
        seams_.showMessage(nullptr, sentence(QString::fromStdString(e.what())));
    }
}

void Navigator::exitProgram()
{
    QString problem;
    watch_.stop();
    try {
        session_.close();
    } catch (const aircraft::AircraftError& e) {
        problem = sentence(QString::fromStdString(e.what()));
    }
    help.closeViewer();
    for (const PageRow& row : pageTable())
        close(row.id);
    if (!problem.isEmpty())
        seams_.tellBeforeExit(problem);
    // exit, not quit: quit would ask the pages, whose frame close means Return.
    QCoreApplication::exit(0);
}

void Navigator::showOutsideChange(bool replaced)
{
    // Hidden pages too, so that each shows the file as it is now when shown again.
    for (const Page& p : pages_)
        if (auto* edit = qobject_cast<EditPage*>(p.window.get()))
            edit->showOutsideChange(replaced);
}

QWidget* Navigator::shownPage() const
{
    // The notice is passed over, so that a message is not attached to a window that its OK button
    // hides.
    for (const Page& p : pages_)
        if (p.state == PageState::shown && !qobject_cast<FilMod3*>(p.window.get()))
            return p.window.get();
    return nullptr;
}

bool Navigator::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Close)
        return false;
    for (const PageRow& row : pageTable()) {
        if (page(row.id) == watched) {
            // Ignoring the event keeps the window open; the row's frameClose transition decides
            // what becomes of it.
            event->ignore();
            fire(row.id, row.frameClose);
            return true;
        }
    }
    return false;
}
