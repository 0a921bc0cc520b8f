// What the write history costs a DONE: the engine count's DONE (three
// places) written with its history record (synced to disk before the file
// is touched, marked done after) against the same write without one, on a
// file and a history on the disk the program is run from; and how long the
// history of one file is after 10,000 changes. Prints its figures; asserts
// nothing. usage: history_bench [CHANGES]

#include "changes.h"
#include "field_table.h"
#include "history.h"
#include "sample_aircraft.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace aircraft;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Seconds per DONE over `count` DONEs of alternating values.
double perDone(const std::string& path, int count, bool recorded)
{
    AircraftFile file;
    file.open(path);
    using enum Landmark;
    const Landmarks at = locate(file, {nameEnd, flightBase, horsepowerOffset, colourBase});
    const FieldLayout& engines = fieldLayout(FieldId::engineCount);
    const Row rows[] = {FieldId::engineCount};
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        const auto plan = planField(engines, at, 1 + i % 4, "");
        if (recorded)
            commit(file, at, rows, plan);
        else
            file.write(plan);
    }
    const std::chrono::duration<double> took = Clock::now() - start;
    file.closeAll();
    return took.count() / count;
}

} // namespace

int main(int argc, char** argv)
{
    const int changes = argc > 1 ? std::atoi(argv[1]) : 10000;
    const fs::path folder = fs::current_path() / "history-bench";
    fs::remove_all(folder);
    fs::create_directories(folder / "state");
    ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
    const std::string path = (folder / "BENCH.AIR").string();
    samples::writeAircraft(path, samples::buildAircraft({}));

    const int warm = 200;
    perDone(path, warm, false);
    const double without = perDone(path, changes, false);
    const double with = perDone(path, changes, true);

    AircraftFile file;
    file.open(path);
    const auto size = fs::file_size(file.history().fileName());
    const std::size_t kept = file.history().load(false).done().size();
    file.closeAll();

    std::printf("DONE without history: %8.1f us\n", without * 1e6);
    std::printf("DONE with history:    %8.1f us  (%.2fx; goal at most 1.2x)\n", with * 1e6, with / without);
    std::printf("history after %d changes: %ju bytes (limit %zu), %zu changes kept\n", changes,
                static_cast<std::uintmax_t>(size), History::limit, kept);
    std::printf("on: %s\n", folder.c_str());
    fs::remove_all(folder);
    return 0;
}
