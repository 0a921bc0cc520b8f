// What preparing the flight page costs: with a file open, the page is
// created, filled from the file, shown, painted and deleted, against a bare
// window with as many plain labels, entries and buttons at the same places,
// in the same fonts and with the same texts, that goes through the same
// show, paint and delete. The bare window is copied from a prepared page, so
// it follows the page's tables. Prints its figures; asserts nothing.

#include "controls.h"
#include "navigator.h"
#include "page_table.h"
#include "sample_aircraft.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "offscreen_app.h"
#include "ratio_report.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

struct PlainControl {
    Kind kind;
    QRect geometry;
    QFont font;
    QString text;
};

// What the bare window needs to look like the page: its frame and controls.
struct PageCopy {
    Qt::WindowFlags flags;
    QString title;
    QRect geometry;
    std::vector<PlainControl> controls;

    int count(Kind kind) const
    {
        return static_cast<int>(
            std::count_if(controls.begin(), controls.end(), [kind](const PlainControl& c) { return c.kind == kind; }));
    }
};

PageCopy copyPage(const QWidget& page)
{
    PageCopy copy{page.windowFlags(), page.windowTitle(), page.geometry(), {}};
    for (const QWidget* w : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // What the page shows: a screen reader's announcement is hidden, of no size.
        if (w->isHidden())
            continue;
        if (auto* label = qobject_cast<const QLabel*>(w))
            copy.controls.push_back({Kind::label, w->geometry(), w->font(), label->text()});
        else if (qobject_cast<const QLineEdit*>(w))
            copy.controls.push_back({Kind::entry, w->geometry(), w->font(), {}});
        else if (auto* button = qobject_cast<const QPushButton*>(w))
            copy.controls.push_back({Kind::button, w->geometry(), w->font(), button->text()});
        else
            qFatal("the flight page has a control that is no label, entry or button: %s", w->metaObject()->className());
    }
    return copy;
}

QWidget* bareWindow(const PageCopy& copy)
{
    auto* window = new QWidget;
    window->setWindowFlags(copy.flags);
    window->setWindowTitle(copy.title);
    window->setGeometry(copy.geometry);
    for (const PlainControl& c : copy.controls) {
        QWidget* w = nullptr;
        switch (c.kind) {
        case Kind::label: w = new QLabel(c.text, window); break;
        case Kind::entry: w = new QLineEdit(window); break;
        case Kind::button: w = new QPushButton(c.text, window); break;
        default: w = new QWidget(window); break; // pictures and lists: the flight page has none
        }
        w->setGeometry(c.geometry);
        w->setFont(c.font);
    }
    return window;
}

// Counts the paint events of one showing, to tell that both sides paint.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    const auto app = offscreenApplication(argc, argv);

    auto folder = std::filesystem::temp_directory_path() / ("vantorel4-page-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "KESTREL.AIR").string();
    samples::writeAircraft(path, samples::buildAircraft(samples::SamplePlan{}));

    // One navigator for both sides, so that its help's application-wide
    // event filter is paid by both; the page is made from its row of the
    // page table and shown as the navigator shows a page.
    Navigator navigator;
    aircraft::Session& session = navigator.session();
    session.open(path);
    const PageLinks links{session,
                          [](Trigger) {},
                          [](const std::string&) {},
                          [](const QString&) {},
                          [] { return false; },
                          [](const QString&) { return false; },
                          [](const aircraft::Outcome&) {},
                          [](const QString&) {}};
    auto showPage = [&links] {
        Window page = pageRow(PageId::airpar).make(links);
        page->show();
        page->raise();
        page->activateWindow();
        return page;
    };
    auto dropPage = [](Window& page) {
        page->hide();
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    Window first = showPage();
    const PageCopy copy = copyPage(*first);
    dropPage(first);

    // The same work around both: shown, painted as the user would see it,
    // then hidden and deleted.
    auto preparePage = [&] {
        Window page = showPage();
        QCoreApplication::processEvents();
        dropPage(page);
    };
    auto prepareBare = [&copy] {
        QWidget* window = bareWindow(copy);
        window->show();
        window->raise();
        window->activateWindow();
        QCoreApplication::processEvents();
        window->hide();
        window->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    PaintCounter counter;
    app->installEventFilter(&counter);
    preparePage();
    const int pagePaints = std::exchange(counter.paints, 0);
    prepareBare();
    const int barePaints = counter.paints;
    app->removeEventFilter(&counter);

    benchmark::RegisterBenchmark("FlightPage/prepare",
                                 [&](benchmark::State& state) {
                                     for (auto _ : state)
                                         preparePage();
                                 })
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(9);
    benchmark::RegisterBenchmark("FlightPage/bareWindow",
                                 [&](benchmark::State& state) {
                                     for (auto _ : state)
                                         prepareBare();
                                 })
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(9);

    CapturingReporter reporter(CapturingReporter::coloursOnTerminal());
    runInterleaved(argc, argv, reporter);

    session.close();
    std::filesystem::remove_all(folder);

    std::printf("\ncontrols on both: %d labels, %d entries, %d buttons; paint events per showing: page %d, bare %d\n",
                copy.count(Kind::label), copy.count(Kind::entry), copy.count(Kind::button), pagePaints, barePaints);
    const double page = reporter.time("FlightPage/prepare");
    const double bare = reporter.time("FlightPage/bareWindow");
    printRatio("flight page / bare window", page, bare, "<= 1.1");
    return 0;
}
