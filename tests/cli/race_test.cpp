// Two of our writers at once on one file, as real processes: vantorel4-cli
// setting the engine count and the dry weight, round after round. Each
// change is written under the file's lock, place by place, so neither ever
// carries the other's old bytes back: both values stand after every round.

#include "field_table.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX has a program declare it; glibc's <unistd.h> does only because g++ asks for GNU's extensions.
extern char** environ; // NOLINT(readability-redundant-declaration)

using namespace testfiles;

namespace {

pid_t start(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    return ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

int exitStatus(pid_t pid)
{
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::int64_t stored(const Bytes& b, std::int64_t at, int bytes)
{
    std::int64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b.at(static_cast<std::size_t>(at - 1 + i));
    return bytes == 2 ? static_cast<std::int16_t>(v) : static_cast<std::int32_t>(v);
}

// The suite runs a few hundred rounds; VANTOREL4_RACE_ROUNDS asks for more.
int rounds()
{
    const char* asked = std::getenv("VANTOREL4_RACE_ROUNDS");
    return asked ? std::atoi(asked) : 200;
}

TEST(TwoWriters, LoseNothingRoundAfterRound)
{
    TempFolder folder;
    const Bytes before = samples::buildAircraft({});
    const std::string path = folder.path("RACE.AIR");
    constexpr std::int64_t flightBase = 257;
    const int n = rounds();
    int lost = 0;
    for (int round = 0; round < n; ++round) {
        samples::writeAircraft(path, before);
        const pid_t engines = start({VANTOREL4_CLI, "set", path, "engineCount=3"});
        const pid_t weight = start({VANTOREL4_CLI, "set", path, "dryWeight=7777"});
        ASSERT_EQ(exitStatus(engines), 0) << "round " << round;
        ASSERT_EQ(exitStatus(weight), 0) << "round " << round;
        const Bytes after = samples::readWholeFile(path);
        if (stored(after, flightBase + 204, 2) != 3 || stored(after, flightBase + 370, 4) != 7777)
            ++lost;
    }
    EXPECT_EQ(lost, 0) << "of " << n << " rounds";
}

} // namespace
