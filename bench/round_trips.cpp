// Memory over page round trips: choose an aircraft, More, Return, as a user
// does many times in one sitting. Prints the heap in use (glibc's count of
// allocated bytes) after warming up and after every 500 trips, and what
// stays per trip. Asserts nothing.
//   GLIBC_TUNABLES=glibc.malloc.tcache_count=0 round_trips [TRIPS]   (default 2000)
// glibc counts the blocks its per-thread cache keeps for reuse as in use;
// that cache fills over thousands of trips and looks like growth, so
// bench/run turns it off for this program.

#include "navigator.h"
#include "sample_aircraft.h"

#include <QApplication>

#include "offscreen_app.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <malloc.h>
#include <unistd.h>

namespace {

long long heapInUse()
{
    malloc_trim(0);
    return static_cast<long long>(mallinfo2().uordblks);
}

} // namespace

int main(int argc, char** argv)
{
    const int trips = argc > 1 ? std::atoi(argv[1]) : 2000;
    const auto app = offscreenApplication(argc, argv);

    const auto folder = std::filesystem::temp_directory_path() / ("vantorel4-trips-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const samples::Sample& sample : samples::sampleFleet())
        samples::writeAircraft((folder / sample.fileName).string(), samples::buildAircraft(sample.plan));
    std::filesystem::current_path(folder);

    Navigator navigator({.beep = [] {}});
    navigator.start();
    settle();
    auto trip = [&navigator] {
        navigator.chooseFile("KESTREL.AIR");
        settle();
        press(navigator.page(PageId::airpar), QStringLiteral("More"));
        settle();
        press(navigator.page(PageId::airpar2), QStringLiteral("Return"));
        settle();
    };

    // The first trips fill what Qt keeps for good: fonts, glyphs, styles.
    for (int i = 0; i < 20; ++i)
        trip();
    const long long warm = heapInUse();
    std::printf("heap in use after 20 trips to warm up: %lld bytes\n", warm);
    long long first = warm;
    for (int i = 1; i <= trips; ++i) {
        trip();
        if (i % 500 == 0 || i == trips) {
            const long long now = heapInUse();
            std::printf("after %5d trips: %lld bytes (%+lld)\n", i, now, now - warm);
            if (i == std::min(500, trips))
                first = now;
            else if (i == trips)
                std::printf("stays per trip after the first 500: %.1f bytes (goal 0)\n",
                            static_cast<double>(now - first) / (trips - 500));
        }
    }

    navigator.file().closeAll();
    std::filesystem::current_path(folder.parent_path());
    std::filesystem::remove_all(folder);
    return 0;
}
