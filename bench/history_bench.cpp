// What the write history costs a DONE, and what proving a file by its
// fingerprint costs. A DONE is the engine count's (three places) on the
// sample file, of alternating values, the landmarks found once as a page
// finds them when it is prepared; three kinds of it, each on a disk and on
// tmpfs:
//
//   write     AircraftFile::write: the bytes alone, with no history and no
//             proof; what a DONE would cost without the history;
//   unusable  Session::commit with the state folder unusable (XDG_STATE_HOME
//             names a file): what a recorded DONE does besides writing its
//             history (the file and its history read again, the rows' texts,
//             the proof's two fingerprints), the history's file given up on;
//   history   Session::commit: all that, with the record synced to disk
//             before the file is touched and marked done after.
//
// Then fingerprintOf on a 6 KB file and on a 4 GiB sparse one, and how long
// the history is after the DONEs. Prints its figures; asserts nothing.
//
// usage: history_bench [DISK_FOLDER [TMPFS_FOLDER]]   (default . and /dev/shm)

#include "field_table.h"
#include "fingerprint.h"
#include "sample_aircraft.h"
#include "session.h"

#include "ratio_report.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

using namespace aircraft;
namespace fs = std::filesystem;

namespace {

bool isTmpfs(const fs::path& folder)
{
    struct statfs s { };
    return ::statfs(folder.c_str(), &s) == 0 && s.f_type == TMPFS_MAGIC;
}

std::vector<Patch> engineCount(const Landmarks& at, int& i)
{
    return planField(fieldLayout(FieldId::engineCount), at, 1 + i++ % 4, "");
}

void doneWrite(benchmark::State& state, const std::string& path)
{
    AircraftFile file;
    file.open(path);
    const Landmarks at = locateAll(file);
    int i = 0;
    for (auto _ : state)
        file.write(engineCount(at, i));
    file.closeAll();
}

// DONEs recorded, by the aircraft file's name.
std::map<std::string, std::int64_t> recordedDones;

void doneSession(benchmark::State& state, const std::string& path, const std::string& stateHome)
{
    ::setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
    Session session;
    session.open(path);
    const Landmarks at = locateAll(session.file());
    const FieldId rows[] = {FieldId::engineCount};
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(session.commit(at, rows, engineCount(at, i)));
    session.close();
    recordedDones[path] += static_cast<std::int64_t>(state.iterations());
}

void fingerprint(benchmark::State& state, const std::string& path)
{
    AircraftFile file;
    file.open(path, AircraftFile::Access::readOnly);
    for (auto _ : state)
        benchmark::DoNotOptimize(fingerprintOf(file));
    file.closeAll();
}

// A ratio that has no goal.
void printPlainRatio(const char* what, double numerator, double denominator)
{
    if (numerator < 0 || denominator <= 0)
        std::printf("%-48s not measured\n", what);
    else
        std::printf("%-48s %6.3f\n", what, numerator / denominator);
}

struct Medium {
    const char* name;
    fs::path folder;
    [[nodiscard]] std::string aircraft(const char* kind) const
    {
        return (folder / (std::string(kind) + ".AIR")).string();
    }
    [[nodiscard]] std::string state() const { return (folder / "state").string(); }
};

} // namespace

int main(int argc, char** argv)
{
    std::vector<fs::path> given;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--", 0) != 0)
            given.emplace_back(argv[i]);
    const std::string run = "vantorel4-history-bench-" + std::to_string(::getpid());
    const Medium media[] = {{"disk", fs::weakly_canonical(given.size() > 0 ? given[0] : ".") / run},
                            {"tmpfs", fs::weakly_canonical(given.size() > 1 ? given[1] : "/dev/shm") / run}};
    // A figure under the wrong name is worse than none.
    if (isTmpfs(media[0].folder.parent_path()) || !isTmpfs(media[1].folder.parent_path())) {
        std::fprintf(stderr, "history_bench: %s must be on a disk and %s on tmpfs\n",
                     media[0].folder.parent_path().c_str(), media[1].folder.parent_path().c_str());
        return 2;
    }

    const auto sample = samples::buildAircraft({});
    std::vector<benchmark::internal::Benchmark*> benchmarks;
    for (const Medium& m : media) {
        fs::create_directories(m.folder / "state");
        samples::writeAircraft(m.folder / "not-a-folder", {});
        for (const char* kind : {"WRITE", "UNUSABLE", "HISTORY"})
            samples::writeAircraft(m.aircraft(kind), sample);
        const std::string write = m.aircraft("WRITE");
        const std::string unusable = m.aircraft("UNUSABLE");
        const std::string history = m.aircraft("HISTORY");
        const std::string notAFolder = (m.folder / "not-a-folder").string();
        const std::string prefix = std::string("Done/") + m.name;
        benchmarks.push_back(benchmark::RegisterBenchmark((prefix + "/write").c_str(), doneWrite, write));
        benchmarks.push_back(
            benchmark::RegisterBenchmark((prefix + "/unusable").c_str(), doneSession, unusable, notAFolder));
        benchmarks.push_back(
            benchmark::RegisterBenchmark((prefix + "/history").c_str(), doneSession, history, m.state()));
    }
    const std::string small = media[0].aircraft("SMALL");
    const std::string sparse = media[0].aircraft("SPARSE");
    samples::writeAircraft(small, sample);
    samples::writeAircraft(sparse, sample);
    fs::resize_file(sparse, std::uintmax_t{4} << 30);
    benchmarks.push_back(benchmark::RegisterBenchmark("Fingerprint/6KB", fingerprint, small));
    benchmarks.push_back(benchmark::RegisterBenchmark("Fingerprint/4GiB", fingerprint, sparse));
    for (auto* b : benchmarks)
        b->Unit(benchmark::kMicrosecond)->Repetitions(5);

    // A sync's time varies: the repetitions in random order, compared by their medians.
    CapturingReporter reporter(CapturingReporter::coloursOnTerminal());
    runInterleaved(argc, argv, reporter);

    std::printf("\n");
    for (const Medium& m : media) {
        const std::string prefix = std::string("Done/") + m.name;
        const double write = reporter.time(prefix + "/write");
        const double unusable = reporter.time(prefix + "/unusable");
        const double history = reporter.time(prefix + "/history");
        printRatio((std::string(m.name) + ": DONE with history / write alone").c_str(), history, write, "<= 1.2");
        printPlainRatio((std::string(m.name) + ": with history / history unusable").c_str(), history, unusable);
        const auto made = recordedDones.find(m.aircraft("HISTORY"));
        if (made != recordedDones.end()) {
            ::setenv("XDG_STATE_HOME", m.state().c_str(), 1);
            Session session;
            session.open(made->first, AircraftFile::Access::readOnly);
            const std::size_t kept = session.changes().done().size();
            std::printf("%s: history after %jd DONEs: %ju bytes (limit %zu), %zu changes kept\n", m.name,
                        static_cast<std::intmax_t>(made->second),
                        static_cast<std::uintmax_t>(fs::file_size(session.history().fileName())), History::limit, kept);
            session.close();
        }
        std::printf("%s: %s\n", m.name, m.folder.c_str());
    }
    printPlainRatio("fingerprint: 4 GiB sparse / 6 KB", reporter.time("Fingerprint/4GiB"),
                    reporter.time("Fingerprint/6KB"));
    for (const Medium& m : media)
        fs::remove_all(m.folder);
    return 0;
}
