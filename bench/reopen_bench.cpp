// What choosing a file again costs whatever its history: on the welcome
// page the file is chosen and its flight page shown and drawn, then Return
// goes back, as a user does between two looks at an aircraft. Two files of
// the same bytes: one with a single recorded change, one whose history is
// near its bound of 1 MiB, made by DONEs as the editor makes them. Prints
// its figures; asserts nothing.
//
// usage: reopen_bench [FOLDER]   (default: the system's temporary folder)

#include "field_table.h"
#include "navigator.h"
#include "sample_aircraft.h"
#include "session.h"

#include <QApplication>

#include "offscreen_app.h"
#include "ratio_report.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// DONEs of the dry weight, of alternating values, until the history holds
// at least `length` bytes; returns its length.
std::uintmax_t recordDones(const std::string& path, std::uintmax_t length)
{
    aircraft::Session session;
    session.open(path);
    const aircraft::Landmarks at = aircraft::locateAll(session.file());
    const aircraft::FieldId rows[] = {aircraft::FieldId::dryWeight};
    const auto& weight = aircraft::fieldLayout(aircraft::FieldId::dryWeight);
    for (int i = 0; !fs::exists(session.history().fileName()) || fs::file_size(session.history().fileName()) < length;
         ++i)
        session.commit(at, rows, aircraft::planField(weight, at, 1000 + i % 2, ""));
    const std::uintmax_t made = fs::file_size(session.history().fileName());
    session.close();
    return made;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> given;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--", 0) != 0)
            given.emplace_back(argv[i]);
    const auto app = offscreenApplication(argc, argv);
    const fs::path folder = fs::weakly_canonical(given.empty() ? fs::temp_directory_path() : fs::path(given[0]))
                            / ("vantorel4-reopen-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder / "state");
    ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
    const auto bytes = samples::buildAircraft(samples::SamplePlan{});
    for (const char* name : {"ONE.AIR", "FULL.AIR"})
        samples::writeAircraft((folder / name).string(), bytes);
    const std::uintmax_t one = recordDones((folder / "ONE.AIR").string(), 1);
    // Near the bound, short of compacting for the DONEs of a run.
    const std::uintmax_t full = recordDones((folder / "FULL.AIR").string(), aircraft::History::limit - (16 << 10));
    fs::current_path(folder);

    Navigator navigator({.beep = [] {}});
    navigator.start();
    settle();
    const auto chooseAgain = [&navigator](benchmark::State& state, const char* name) {
        for (auto _ : state) {
            navigator.chooseFile(name);
            settle();
            press(navigator.page(PageId::airpar), QStringLiteral("Return"));
            settle();
        }
    };
    for (const char* name : {"ONE.AIR", "FULL.AIR"})
        benchmark::RegisterBenchmark((std::string("ChooseAgain/") + name).c_str(), chooseAgain, name)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(9);

    CapturingReporter reporter(CapturingReporter::coloursOnTerminal());
    runInterleaved(argc, argv, reporter);

    std::printf("\nhistories: %ju bytes (one change), %ju bytes (limit %zu)\n", one, full, aircraft::History::limit);
    printRatio("chosen again: history near its bound / one change", reporter.time("ChooseAgain/FULL.AIR"),
               reporter.time("ChooseAgain/ONE.AIR"), "<= 1.1");
    fs::current_path(folder.parent_path());
    fs::remove_all(folder);
    return 0;
}
