// Every DONE that writes several places, met by faults below the core: the
// system refusing or shortening a write, a failing read, the process killed
// before, between or after the writes of its places, the file cut short by
// another program, and the same faults in the writes of the file's history.
// Afterwards, and at the latest once the file is opened again, it holds all
// of the old bytes or all of the new ones, and what was said tells which.

#include "changes.h"
#include "commands.h"
#include "error.h"
#include "fault_injection.h"
#include "field_table.h"
#include "history.h"
#include "name_field.h"
#include "test_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace aircraft;
using namespace testfiles;
using faults::Act;
using faults::Call;
using faults::Fault;
using testing::HasSubstr;
using testing::Not;

namespace {

// A row whose DONE writes several places, and what to type into it.
struct Row {
    const char* field; // "name" for the name row
    const char* text;
};

const Row rows[]
    = {{"engineCount", "3"}, {"mainFuel", "30000"}, {"auxFuel", "101"}, {"overspeedMach", "1.25"}, {"name", "Osprey"}};

enum class Outcome {
    allNew,
    allOld, // and the error says nothing was written
    torn, // the error names the bytes that may hold part of the value; the next open puts them back
    killedOrDone, // killed: the next open puts back what was written and says so; else all new
    notRecorded, // all new, and a notice says the change cannot be undone
};

enum class Target { aircraft, history };

struct Plan {
    const char* what;
    std::vector<Fault> faults;
    Outcome outcome;
    Target target = Target::aircraft;
    const char* toldAtOpen = "was cut short"; // after a kill
};

// Where the sample's places lie is found by the core; the cuts below are
// relative to the sample's flight block at 257 and name at 9. The engine
// count writes three places, the Mach fields two, the others one.
const Plan plans[] = {
    {"FirstWriteFails", {{Call::write, 1, Act::fail, ENOSPC}}, Outcome::allOld},
    {"FirstWriteShort", {{Call::write, 1, Act::shortWrite}}, Outcome::allNew},
    {"ShortThenFails", {{Call::write, 1, Act::shortWrite}, {Call::write, 2, Act::fail, ENOSPC}}, Outcome::allOld},
    {"ShortThenFailsAndSoDoesTheUndo",
     {{Call::write, 1, Act::shortWrite}, {Call::write, 2, Act::fail, ENOSPC}, {Call::write, 3, Act::fail, EIO}},
     Outcome::torn},
    {"ReadingTheFileFails", {{Call::read, 1, Act::fail, EIO}}, Outcome::allOld},
    {"LengthUnknown", {{Call::status, 1, Act::fail, EIO}}, Outcome::allOld},
    // Another program cuts the file between the length check and the write,
    // to below the first place: the write lands past the new end.
    {"CutShortJustBeforeTheWrite", {{Call::write, 1, Act::cutBefore, 0, 8}}, Outcome::allOld},
    // ... or just before the places are read, inside them.
    {"CutShortBeforeThePlacesAreRead", {{Call::status, 2, Act::cutBefore, 0, 20}}, Outcome::allOld},
    {"KilledAtTheFirstWrite", {{Call::write, 1, Act::killBefore}}, Outcome::killedOrDone},
    {"KilledRightAfterTheFirstWrite", {{Call::write, 1, Act::killAfter}}, Outcome::killedOrDone},
    {"KilledHalfWayThroughAPlace",
     {{Call::write, 1, Act::shortWrite}, {Call::write, 2, Act::killBefore}},
     Outcome::killedOrDone},
    {"KilledAtTheSecondWrite", {{Call::write, 2, Act::killBefore}}, Outcome::killedOrDone},
    {"KilledRightAfterTheSecondWrite", {{Call::write, 2, Act::killAfter}}, Outcome::killedOrDone},
    {"KilledAtTheThirdWrite", {{Call::write, 3, Act::killBefore}}, Outcome::killedOrDone},
    {"KilledRightAfterTheLastWrite", {{Call::write, 3, Act::killAfter}}, Outcome::killedOrDone},
    {"KilledAtTheCheckAfterTheWrites", {{Call::status, 4, Act::killBefore}}, Outcome::killedOrDone},
    {"HistoryWriteFails", {{Call::write, 1, Act::fail, ENOSPC}}, Outcome::notRecorded, Target::history},
    {"HistorySyncFails", {{Call::sync, 1, Act::fail, EIO}}, Outcome::notRecorded, Target::history},
    {"HistoryWriteShort", {{Call::write, 1, Act::shortWrite}}, Outcome::allNew, Target::history},
    {"KilledAfterTheRecord", {{Call::write, 1, Act::killAfter}}, Outcome::killedOrDone, Target::history},
    {"KilledAtTheRecordsSync", {{Call::sync, 1, Act::killBefore}}, Outcome::killedOrDone, Target::history},
    // Before the aircraft file is touched: only the history's torn end is left.
    {"KilledHalfWayThroughTheRecord",
     {{Call::write, 1, Act::shortWrite}, {Call::write, 2, Act::killBefore}},
     Outcome::killedOrDone,
     Target::history,
     "damaged"},
    {"KilledBeforeTheDoneMark", {{Call::write, 2, Act::killBefore}}, Outcome::killedOrDone, Target::history},
};

// Which program opens the file next, after a kill.
enum class Next { core, cli };

struct Case {
    Row row;
    Plan plan;
    Next next = Next::core;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.plan.what << " on " << c.row.field; }

std::vector<Case> allCases()
{
    std::vector<Case> out;
    for (const Plan& p : plans)
        for (const Row& r : rows) {
            out.push_back({r, p});
            if (p.outcome == Outcome::killedOrDone || p.outcome == Outcome::torn)
                out.push_back({r, p, Next::cli});
        }
    return out;
}

std::string caseName(const testing::TestParamInfo<Case>& info)
{
    return std::string(info.param.plan.what) + "_" + info.param.row.field
           + (info.param.next == Next::cli ? "_ThenTheCli" : "");
}

constexpr std::initializer_list<Landmark> needed
    = {Landmark::nameEnd, Landmark::flightBase, Landmark::horsepowerOffset};

// The DONE of the row, as a page makes it.
void done(AircraftFile& file, const Landmarks& at, const Row& row)
{
    if (std::string_view(row.field) == "name") {
        const aircraft::Row rows[] = {std::nullopt};
        const Patch name = planName(file, NameField{at[Landmark::nameEnd]}, row.text);
        commit(file, at, rows, {&name, 1});
    } else {
        const aircraft::Row rows[] = {byName(row.field).id};
        commit(file, at, rows, planEntry(byName(row.field), at, row.text));
    }
}

// The bytes the row's DONE leaves, worked out on a copy of the file.
Bytes afterDone(const TempFolder& folder, const Bytes& before, const Row& row)
{
    const std::string path = folder.write("COPY.AIR", before);
    AircraftFile copy;
    copy.open(path);
    done(copy, locate(copy, needed), row);
    copy.closeAll();
    return samples::readWholeFile(path);
}

// What opening the file again says, in the core or in vantorel4-cli.
std::string openAgain(const std::string& path, Next next)
{
    if (next == Next::cli) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(cli::run({"history", path}, out, err), 0) << err.str();
        return err.str();
    }
    AircraftFile file;
    file.open(path);
    std::string said;
    for (const std::string& n : takeNotices(file))
        said += n + "\n";
    file.closeAll();
    return said;
}

class UnderFaults : public testing::TestWithParam<Case> {
protected:
    void TearDown() override { faults::disarm(); }

    // Runs the DONE with the faults armed; returns the error it gave, if any.
    std::optional<std::string> run(const std::string& path)
    {
        AircraftFile file;
        file.open(path);
        const Landmarks at = locate(file, needed);
        const std::string& history = file.history().fileName();
        if (!std::filesystem::exists(history)) {
            // The history as the first change makes it, so that its faults can be armed.
            std::ofstream out(history, std::ios::binary);
            const auto head = HistoryLog::pathRecord(std::filesystem::canonical(path).string());
            out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
        }
        faults::arm(GetParam().plan.target == Target::history ? history : path, GetParam().plan.faults);
        std::optional<std::string> error;
        try {
            done(file, at, GetParam().row);
        } catch (const AircraftError& e) {
            error = e.what();
        }
        faults::disarm();
        for (const std::string& n : takeNotices(file))
            notices += n + "\n";
        file.closeAll();
        return error;
    }

    // Runs the DONE in a child process, which the faults may kill.
    bool runKilled(const std::string& path)
    {
        pid_t child = ::fork();
        if (child == 0) {
            run(path);
            std::_Exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    TempFolder folder;
    std::string notices;
};

TEST_P(UnderFaults, TheFileHoldsAllOfTheOldBytesOrAllOfTheNew)
{
    const auto& [row, plan, next] = GetParam();
    const Bytes before = samples::buildAircraft({});
    const Bytes wanted = afterDone(folder, before, row);
    ASSERT_FALSE(sameBytes(wanted, before)) << "the DONE changes nothing";
    const std::string path = folder.write("T.AIR", before);

    std::optional<std::string> error;
    bool killed = false;
    if (plan.outcome == Outcome::killedOrDone)
        killed = runKilled(path);
    else
        error = run(path);
    const bool putBackAtOpen = killed || plan.outcome == Outcome::torn;
    const Bytes leftByTheDone = samples::readWholeFile(path);
    const std::string said = openAgain(path, next);

    Bytes after = samples::readWholeFile(path);
    // A cut file is compared up to where it ends; it never grows past its length.
    ASSERT_LE(after.size(), before.size());
    const bool cut = after.size() < before.size();
    const Bytes& old = before;
    if (putBackAtOpen) {
        EXPECT_TRUE(sameBytes(after, old));
        EXPECT_THAT(said, HasSubstr(plan.toldAtOpen));
        if (plan.outcome == Outcome::torn) {
            ASSERT_TRUE(error) << "no error was given";
            EXPECT_THAT(*error, HasSubstr("may now hold part of the new value"));
            for (std::size_t i = 0; i < leftByTheDone.size(); ++i)
                if (leftByTheDone[i] != old[i] && leftByTheDone[i] != wanted[i])
                    ADD_FAILURE() << "byte " << i + 1 << " is neither old nor new";
        }
        return;
    }
    EXPECT_THAT(said, Not(HasSubstr("cut short")));
    switch (plan.outcome) {
    case Outcome::allNew:
    case Outcome::killedOrDone:
    case Outcome::notRecorded:
        EXPECT_FALSE(error) << *error;
        EXPECT_TRUE(sameBytes(after, wanted));
        if (plan.outcome == Outcome::notRecorded)
            EXPECT_THAT(notices,
                        HasSubstr("This change cannot be undone: " + std::string(std::strerror(plan.faults[0].error))));
        else
            EXPECT_THAT(notices, Not(HasSubstr("cannot be undone")));
        break;
    case Outcome::allOld:
        ASSERT_TRUE(error) << "no error was given";
        EXPECT_THAT(*error, HasSubstr("nothing was written"));
        EXPECT_THAT(*error, HasSubstr("\"" + path + "\""));
        if (cut) {
            // The bytes past the cut are the other program's doing; up to
            // it, and between the cut and the places, nothing of the value.
            for (std::size_t i = 0; i < after.size(); ++i) {
                if (after[i] != old[i]) {
                    ASSERT_EQ(after[i], 0) << "byte " << i + 1 << " holds part of the value";
                }
            }
        } else {
            EXPECT_TRUE(sameBytes(after, old));
        }
        break;
    case Outcome::torn: break;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, UnderFaults, testing::ValuesIn(allCases()), caseName);

// Another program cutting the file while the editor writes waits until the
// write is whole, where the system grants the editor a write lease: without
// one, the write would land past the cut and lengthen the file again.
TEST(OtherPrograms, ACutWaitsUntilTheWriteIsWhole)
{
    TempFolder folder;
    const Bytes before = samples::buildAircraft({});
    const Row row{"engineCount", "3"};
    const Bytes wanted = afterDone(folder, before, row);
    const std::string path = folder.write("T.AIR", before);
    AircraftFile file;
    file.open(path);
    const Landmarks at = locate(file, needed);
    constexpr std::int64_t cutTo = 300; // inside the engine count's span
    faults::arm(path, {{Call::write, 1, Act::otherCuts, 0, cutTo}});
    done(file, at, row);
    faults::disarm();
    ASSERT_TRUE(faults::otherProgramCut());
    file.closeAll();
    EXPECT_TRUE(sameBytes(samples::readWholeFile(path), Bytes(wanted.begin(), wanted.begin() + cutTo)));
}

} // namespace

namespace {

// The file cut to 300 bytes by another program just before the DONE reads
// its places: nothing is written, and nothing lengthens the file again.
TEST(OtherPrograms, ACutJustBeforeThePlacesAreReadLeavesTheCutFileAsItWas)
{
    TempFolder folder;
    const Bytes before = samples::buildAircraft({});
    const std::string path = folder.write("T.AIR", before);
    AircraftFile file;
    file.open(path);
    const Landmarks at = locate(file, needed);
    // The first read is the file's first bytes, read afresh; the second, the first place.
    faults::arm(path, {{Call::read, 2, Act::cutBefore, 0, 300}});
    try {
        done(file, at, {"engineCount", "3"});
        ADD_FAILURE() << "written";
    } catch (const AircraftError& e) {
        EXPECT_THAT(e.what(), HasSubstr("nothing was written"));
    }
    faults::disarm();
    file.closeAll();
    EXPECT_TRUE(sameBytes(samples::readWholeFile(path), Bytes(before.begin(), before.begin() + 300)));
}

// A cut while the places are written that leaves every place whole keeps the
// value: it is stored, and the file keeps its new length.
TEST(OtherPrograms, ACutThatLeavesThePlacesWholeKeepsTheValue)
{
    TempFolder folder;
    const Bytes before = samples::buildAircraft({});
    const Row row{"engineCount", "3"};
    const Bytes wanted = afterDone(folder, before, row);
    const std::string path = folder.write("T.AIR", before);
    AircraftFile file;
    file.open(path);
    const Landmarks at = locate(file, needed);
    constexpr std::int64_t cutTo = 1000; // past the engine count's three places
    faults::arm(path, {{Call::write, 2, Act::cutBefore, 0, cutTo}});
    EXPECT_NO_THROW(done(file, at, row));
    faults::disarm();
    file.closeAll();
    EXPECT_TRUE(sameBytes(samples::readWholeFile(path), Bytes(wanted.begin(), wanted.begin() + cutTo)));
}

} // namespace
