// What preparing the pages costs: locating every landmark and reading every
// shown field, on a small aircraft file and on a huge sparse one, against one
// plain read of a file's first 8 KiB. Each iteration opens and closes the
// file, as a page does. Prints its figures; asserts nothing.

#include "field_table.h"
#include "name_field.h"
#include "numbers.h"
#include "sample_aircraft.h"

#include "ratio_report.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace aircraft;

namespace {

// Adds up the lengths of the texts it makes and returns the sum, so that the caller has one result
// that depends on every read.
std::size_t locateAndReadAll(const std::string& path)
{
    AircraftFile file;
    file.open(path);
    const Landmarks at = locateAll(file);
    // The sum starts with the length of the name field's capacity as text; the loop then adds each
    // row that is not marked notShown.
    std::size_t chars = ValueText(NameField{at[Landmark::nameEnd]}.capacity()).size();
    for (const FieldLayout& f : fieldTable)
        if (f.shown != Shown::notShown)
            chars += showField(file, at, f).size();
    file.closeAll();
    return chars;
}

// Makes its buffer anew in each call, so the floor's time includes allocating and zeroing 8192
// bytes as well as the open, one pread at offset 0 and the close.
std::size_t plainRead(const std::string& path)
{
    std::vector<char> buffer(8192);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path);
    ssize_t got = ::pread(fd, buffer.data(), buffer.size(), 0);
    ::close(fd);
    return static_cast<std::size_t>(got);
}

// Writes head, then lets ftruncate stretch the file: the added range reads as zeros without being
// written. The length must be at least head's size, or ftruncate would cut head short.
void makeSparse(const std::string& path, const std::vector<std::uint8_t>& head, off_t length)
{
    samples::writeAircraft(path, head);
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, length) != 0)
        throw std::runtime_error("cannot make the sparse file " + path);
    ::close(fd);
}

} // namespace

int main(int argc, char** argv)
{
    // The process id in the name keeps runs at the same time out of each other's folder.
    auto folder = std::filesystem::temp_directory_path() / ("vantorel4-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string small = (folder / "SMALL.AIR").string();
    const std::string huge = (folder / "HUGE.AIR").string();
    const auto sample = samples::buildAircraft(samples::SamplePlan{});
    samples::writeAircraft(small, sample);
    // 1 << 30 is 1,073,741,824 bytes. Both files begin with the same sample, so the two timings
    // differ by file length and not by content.
    makeSparse(huge, sample, off_t{1} << 30);

    auto locate = [](benchmark::State& state, std::string path) {
        for (auto _ : state)
            benchmark::DoNotOptimize(locateAndReadAll(path));
    };
    auto read = [](benchmark::State& state, std::string path) {
        for (auto _ : state)
            benchmark::DoNotOptimize(plainRead(path));
    };
    // Repeated, and compared by their medians: a sync's time varies.
    for (auto* b : {benchmark::RegisterBenchmark("LocateAndRead/6KB", locate, small),
                    benchmark::RegisterBenchmark("LocateAndRead/1GiB", locate, huge),
                    benchmark::RegisterBenchmark("Read8KiB/1GiB", read, huge)})
        b->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly(true);

    // Takes the library's own flags out of argv, so it has to come before the run.
    benchmark::Initialize(&argc, argv);
    CapturingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    double smallTime = reporter.time("LocateAndRead/6KB");
    double hugeTime = reporter.time("LocateAndRead/1GiB");
    double floorTime = reporter.time("Read8KiB/1GiB");
    std::printf("\n");
    // At 100 us for the small file, the goal allows the huge one 105 us. The goal is only printed:
    // the exit code is 0 either way.
    printRatio("file size: 1 GiB / 6 KB", hugeTime, smallTime, "<= 1.05");
    printRatio("floor: locate and read / plain 8 KiB read", hugeTime, floorTime, "<= 10");

    std::filesystem::remove_all(folder);
    return 0;
}
