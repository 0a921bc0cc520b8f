// Two of our writers at once on one file, as real processes: vantorel4-cli
// setting the engine count and the dry weight, round after round. Each
// change is recorded and written under the file's lock, place by place, so
// neither ever carries the other's old bytes back nor takes the other's
// change for one cut short: both values stand after every round, the
// history lists both changes, and neither program has anything to tell.

#include "field_table.h"
#include "processes.h"
#include "session.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

using namespace testfiles;
using processes::contents;

namespace {

std::int64_t stored(const Bytes& b, std::int64_t at, int bytes)
{
    std::int64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b.at(static_cast<std::size_t>(at - 1 + i));
    return bytes == 2 ? static_cast<std::int16_t>(v) : static_cast<std::int32_t>(v);
}

// The rows each change in the file's history wrote first.
std::multiset<std::string> changesListed(const std::string& path)
{
    aircraft::Session session;
    session.open(path, aircraft::AircraftFile::Access::readOnly, aircraft::cliProgram);
    std::multiset<std::string> rows;
    for (const aircraft::Change& c : session.read(session.changes().marks()))
        rows.insert(c.step == aircraft::Step::change && !c.fields.empty() ? c.fields[0].field : "?");
    return rows;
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
    // A state folder of the test's own, as the programs inherit it: a file
    // without a history is not looked for among other tests' histories.
    const std::string saved = std::getenv("XDG_STATE_HOME");
    ::setenv("XDG_STATE_HOME", folder.path("state").c_str(), 1);
    const Bytes before = samples::buildAircraft({});
    const std::string path = folder.path("RACE.AIR");
    samples::writeAircraft(path, before);
    const std::string history = [&] {
        aircraft::Session session;
        session.open(path, aircraft::AircraftFile::Access::readOnly);
        return session.history().fileName();
    }();
    const std::string enginesSaid = folder.path("engines.err");
    const std::string weightSaid = folder.path("weight.err");
    const std::multiset<std::string> bothChanges = {"dryWeight", "engineCount"};
    constexpr std::int64_t flightBase = 257;
    const int n = rounds();
    int lost = 0;
    int unlisted = 0;
    int told = 0;
    for (int round = 0; round < n; ++round) {
        // Each round begins afresh: the file as it was, with no history.
        samples::writeAircraft(path, before);
        std::filesystem::remove(history);
        const pid_t engines = processes::start({VANTOREL4_CLI, "set", path, "engineCount=3"}, "", enginesSaid);
        const pid_t weight = processes::start({VANTOREL4_CLI, "set", path, "dryWeight=7777"}, "", weightSaid);
        ASSERT_EQ(processes::exitStatusWithin(engines, processes::runBoundMs), 0)
            << "round " << round << ": " << contents(enginesSaid);
        ASSERT_EQ(processes::exitStatusWithin(weight, processes::runBoundMs), 0)
            << "round " << round << ": " << contents(weightSaid);
        const Bytes after = samples::readWholeFile(path);
        if (stored(after, flightBase + 204, 2) != 3 || stored(after, flightBase + 370, 4) != 7777)
            ++lost;
        if (changesListed(path) != bothChanges)
            ++unlisted;
        for (const std::string& said : {contents(enginesSaid), contents(weightSaid)})
            if (!said.empty()) {
                ++told;
                ADD_FAILURE() << "round " << round << ": " << said;
            }
        if (told > 3)
            break; // enough said
    }
    EXPECT_EQ(lost, 0) << "of " << n << " rounds";
    EXPECT_EQ(unlisted, 0) << "of " << n << " rounds";
    ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
}

} // namespace
