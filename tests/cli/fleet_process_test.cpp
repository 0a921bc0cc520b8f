// vantorel4-cli over many files as real processes, beside other writers of
// the same files: two fleets taking the files in opposite orders, and a
// fleet that meets a file another program holds locked and is killed while
// it waits. A fleet never waits for a lock while it holds others, so
// neither ever waits for the other for good, and a kill leaves no change
// cut short.

#include "aircraft_file.h"
#include "processes.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testfiles;

namespace {

constexpr std::int64_t flightBase = 257;

std::int64_t stored(const Bytes& b, std::int64_t at, int bytes)
{
    std::int64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b.at(static_cast<std::size_t>(at - 1 + i));
    return bytes == 2 ? static_cast<std::int16_t>(v) : static_cast<std::int32_t>(v);
}

std::int64_t dryWeight(const std::string& path) { return stored(samples::readWholeFile(path), flightBase + 370, 4); }
std::int64_t engineCount(const std::string& path) { return stored(samples::readWholeFile(path), flightBase + 204, 2); }

// vantorel4-cli with the arguments, its outputs into files named after `as`.
pid_t start(const TempFolder& folder, const std::string& as, std::vector<std::string> args)
{
    args.insert(args.begin(), VANTOREL4_CLI);
    return processes::start(std::move(args), folder.path(as + ".out"), folder.path(as + ".err"));
}

std::string told(const TempFolder& folder, const std::string& as, const char* stream)
{
    return processes::contents(folder.path(as + stream));
}

// The exit status once the process ends; -1 when it has not ended within
// the bound (it waits for good), and it is killed.
int exitStatus(pid_t pid) { return processes::exitStatusWithin(pid, processes::runBoundMs); }

// Whether the process waits for a file's lock: in the call that waits for it.
bool waitsForALock(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    std::string fd;
    std::string command;
    return in >> number >> fd >> command && number == SYS_fcntl && std::stol(command, nullptr, 16) == F_OFD_SETLKW;
}

class FleetProcesses : public testing::Test {
protected:
    void SetUp() override
    {
        // A state folder of this test's own: no other test's history is looked through.
        saved = std::getenv("XDG_STATE_HOME");
        ::setenv("XDG_STATE_HOME", folder.path("state").c_str(), 1);
        for (int i = 0; i < 8; ++i)
            files.push_back(folder.path("F" + std::to_string(i) + ".AIR"));
    }
    void TearDown() override { ::setenv("XDG_STATE_HOME", saved.c_str(), 1); }

    void writeAll() const
    {
        for (const std::string& f : files)
            samples::writeAircraft(f, before);
    }
    static std::vector<std::string> command(std::vector<std::string> words, const std::vector<std::string>& names)
    {
        words.push_back("--");
        words.insert(words.end(), names.begin(), names.end());
        return words;
    }

    TempFolder folder;
    std::string saved;
    const Bytes before = samples::buildAircraft({});
    std::vector<std::string> files;
};

TEST_F(FleetProcesses, TwoInOppositeOrdersBothFinishAndBothValuesStand)
{
    const std::vector<std::string> backwards(files.rbegin(), files.rend());
    for (int round = 0; round < 50; ++round) {
        writeAll();
        const pid_t weight = start(folder, "weight", command({"set", "dryWeight=7777"}, files));
        const pid_t engines = start(folder, "engines", command({"set", "engineCount=3"}, backwards));
        ASSERT_EQ(exitStatus(weight), 0) << "round " << round << told(folder, "weight", ".err");
        ASSERT_EQ(exitStatus(engines), 0) << "round " << round << told(folder, "engines", ".err");
        for (const std::string& f : files) {
            ASSERT_EQ(dryWeight(f), 7777) << f << ", round " << round;
            ASSERT_EQ(engineCount(f), 3) << f << ", round " << round;
        }
    }
}

TEST_F(FleetProcesses, OneKilledWhileItWaitsForALockLeavesNoChangeCutShort)
{
    writeAll();
    constexpr std::size_t locked = 3;
    aircraft::AircraftFile other;
    other.open(files[locked]);
    std::optional<aircraft::AircraftFile::ChangeLock> held;
    held.emplace(other);

    const pid_t fleet = start(folder, "fleet", command({"set", "dryWeight=7777"}, files));
    ASSERT_GT(fleet, 0);
    while (!waitsForALock(fleet))
        ASSERT_EQ(::waitpid(fleet, nullptr, WNOHANG), 0) << "it ended without waiting";
    // The files before the one held are written, and let go, before it waits.
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(dryWeight(files[i]), i < locked ? 7777 : 1500) << files[i];
    ::kill(fleet, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(fleet, &status, 0), fleet);
    ASSERT_TRUE(WIFSIGNALED(status));
    held.reset();
    other.closeAll();

    // No change was cut short: each written file's stands, recorded, and
    // the files not reached were never touched.
    const pid_t show = start(folder, "show", command({"show"}, files));
    EXPECT_EQ(exitStatus(show), 0);
    EXPECT_EQ(told(folder, "show", ".err"), "");
    const pid_t undo = start(folder, "undo", command({"undo"}, files));
    EXPECT_EQ(exitStatus(undo), 1);
    const std::string refused = told(folder, "undo", ".err");
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(dryWeight(files[i]), 1500) << files[i];
        const bool nothingToUndo = refused.find("no change of \"" + files[i] + "\" to undo") != std::string::npos;
        EXPECT_EQ(nothingToUndo, i >= locked) << refused;
    }
}

} // namespace
