// The welcome list following its folder, in a folder of 20,000 aircraft
// files: what one listing again costs after another program added or
// removed a name (the folder read, the list reset, laid out and drawn),
// against the page's first listing of the same folder (the page made and
// drawn); what it costs when nothing listed changed; then, through the
// watch itself, the time from a rename to the new name listed, and how many
// listings a burst of a thousand new files takes. Prints its figures;
// asserts nothing.

#include "file_list.h"
#include "filepick.h"
#include "navigator.h"
#include "page_table.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include "offscreen_app.h"
#include "ratio_report.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int manyFiles = 20000;

// Empty .AIR files with names of mixed case, in no order: the list reads
// nothing but their names.
void fillFolder(const std::filesystem::path& folder)
{
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const char* suffixes[] = {".AIR", ".air", ".Air"};
    std::mt19937 chance(13);
    for (int i = 0; i < manyFiles; ++i) {
        std::string stem;
        for (int c = 0; c < 7; ++c)
            stem += letters[chance() % letters.size()];
        char number[8];
        std::snprintf(number, sizeof number, "%05d", i);
        std::ofstream(folder / (stem + number + suffixes[chance() % 3]));
    }
}

void touch(const std::filesystem::path& path) { std::ofstream{path}; }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const auto app = offscreenApplication(argc, argv);

    const auto folder = std::filesystem::temp_directory_path() / ("vantorel4-relisting-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    fillFolder(folder);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(folder.string()));

    Navigator navigator;
    navigator.start();
    auto* pick = static_cast<FilePick*>(navigator.page(PageId::filepick));
    auto* list = control<FileList>(pick, "File1");
    QCoreApplication::processEvents();

    aircraft::Session noFile;
    const PageLinks links{noFile,
                          [](Trigger) {},
                          [](const std::string&) {},
                          [](const QString&) {},
                          [] { return false; },
                          [](const QString&) { return false; },
                          [](const aircraft::Outcome&) {},
                          [](const QString&) {}};
    benchmark::RegisterBenchmark("Relisting/firstListing",
                                 [&](benchmark::State& state) {
                                     for (auto _ : state) {
                                         Window page = pageRow(PageId::filepick).make(links);
                                         page->show();
                                         QCoreApplication::processEvents();
                                         page->hide();
                                         page.reset();
                                         QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(9);
    // Every iteration another program's change: a name added, then taken away.
    const auto extra = folder / "AAAA-NEW.AIR";
    benchmark::RegisterBenchmark("Relisting/oneNameChanged",
                                 [&](benchmark::State& state) {
                                     for (auto _ : state) {
                                         state.PauseTiming();
                                         if (std::filesystem::exists(extra))
                                             std::filesystem::remove(extra);
                                         else
                                             touch(extra);
                                         state.ResumeTiming();
                                         pick->relist();
                                         QCoreApplication::processEvents();
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(9);
    benchmark::RegisterBenchmark("Relisting/nothingChanged",
                                 [&](benchmark::State& state) {
                                     for (auto _ : state) {
                                         pick->relist();
                                         QCoreApplication::processEvents();
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(9);

    CapturingReporter reporter(CapturingReporter::coloursOnTerminal());
    runInterleaved(argc, argv, reporter);

    // Through the watch: a rename, until the list holds the new name.
    auto waitUntil = [](const std::function<bool()>& listed) {
        QElapsedTimer since;
        since.start();
        while (!listed() && since.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        return static_cast<double>(since.nsecsElapsed()) / 1e6;
    };
    auto renamed = [&folder](int i) { return folder / ("ZZ-RENAMED-" + std::to_string(i) + ".AIR"); };
    touch(renamed(0));
    waitUntil([&] { return list->names().contains(QStringLiteral("ZZ-RENAMED-0.AIR")); });
    std::vector<double> followed;
    for (int i = 1; i <= 30; ++i) {
        std::filesystem::rename(renamed(i - 1), renamed(i));
        const QString to = QString::fromStdString(renamed(i).filename().string());
        followed.push_back(waitUntil([&] { return list->names().contains(to); }));
    }
    // A burst: a thousand new files, written as fast as this process can.
    int listings = 0;
    QObject::connect(list->model(), &QAbstractItemModel::modelReset, [&listings] { ++listings; });
    QElapsedTimer burst;
    burst.start();
    for (int i = 0; i < 1000; ++i)
        touch(folder / ("BURST" + std::to_string(i) + ".AIR"));
    const double written = static_cast<double>(burst.nsecsElapsed()) / 1e6;
    const qsizetype before = list->names().size();
    waitUntil([&] { return list->names().size() == before + 1000; });
    const double listed = static_cast<double>(burst.nsecsElapsed()) / 1e6;

    QDir::setCurrent(previous);
    std::filesystem::remove_all(folder);

    const double first = reporter.time("Relisting/firstListing");
    const double again = reporter.time("Relisting/oneNameChanged");
    std::printf("\n%-48s %6.1f ms median, %6.1f ms at most (of 30)\n", "a rename to its name listed", median(followed),
                *std::max_element(followed.begin(), followed.end()));
    std::printf("%-48s %6.1f ms to write, %6.1f ms to all listed, %d listings\n", "a burst of 1,000 new files", written,
                listed, listings);
    printRatio("one name changed / first listing", again, first, "<= 1");
    return 0;
}
