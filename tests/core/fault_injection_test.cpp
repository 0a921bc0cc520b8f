// Every DONE that writes several places, met by faults below the core: the
// system refusing or shortening a write, a failing read, the process killed
// before, between or after the writes of its places, the file cut short by
// another program, and the same faults in the writes of the file's history.
// Afterwards, and at the latest once the file is opened again, it holds all
// of the old bytes or all of the new ones, and what was said tells which.
// Then an undo, a redo and a revert whose history cannot be written.

#include "commands.h"
#include "error.h"
#include "fault_injection.h"
#include "field_table.h"
#include "history_format.h"
#include "session.h"
#include "system_file.h"
#include "test_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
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
    int places; // the places its DONE writes
};

const Row rows[] = {{"engineCount", "3", 3},
                    {"mainFuel", "30000", 1},
                    {"auxFuel", "101", 1},
                    {"overspeedMach", "1.25", 2},
                    {"name", "Osprey", 1}};

enum class Outcome {
    allNew,
    allOld, // and the error says nothing was written
    torn, // the error names the bytes that may hold part of the value; the next open puts them back
    killed, // when the DONE reaches the fault: the next open deals with what it left (see Plan::whole)
    notRecorded, // all new, and a notice says the change cannot be undone
    markLost, // all new, without the mark that it is done: the next open finds it whole, and it stands
};

enum class Target { aircraft, history };

// Every place of the row.
constexpr int everyPlace = 1000;

struct Plan {
    const char* what;
    std::vector<Fault> faults;
    Outcome outcome;
    Target target = Target::aircraft;
    // Added to each fault's nth for every place of the row: a fault counted
    // from the row's last place.
    int perPlace = 0;
    // A kill: the fewest places a row needs for its DONE to reach it; how
    // many of them are written whole by then, and whether part of the next.
    int reachedWith = 1;
    int whole = 0;
    bool partOfOne = false;
    // What the next open says after a kill, where the change's record is not whole.
    const char* toldAtOpen = nullptr;
    // The error says how long the file is left.
    bool saysLength = false;
};

// Where the sample's places lie is found by the core; the cuts below are
// relative to the sample's flight block at 257 and name at 9. The engine
// count writes three places, the Mach fields two, the others one. A DONE
// asks the file's length when it reads the file again, when it prepares the
// places, for the change's end, twice for its proof, and then before and
// after each place's write.
const Plan plans[] = {
    {.what = "FirstWriteFails",
     .faults = {{Call::write, 1, Act::fail, ENOSPC}},
     .outcome = Outcome::allOld,
     .saysLength = true},
    {"FirstWriteShort", {{Call::write, 1, Act::shortWrite}}, Outcome::allNew},
    {.what = "ShortThenFails",
     .faults = {{Call::write, 1, Act::shortWrite}, {Call::write, 2, Act::fail, ENOSPC}},
     .outcome = Outcome::allOld,
     .saysLength = true},
    {.what = "ShortThenFailsAndSoDoesTheUndo",
     .faults
     = {{Call::write, 1, Act::shortWrite}, {Call::write, 2, Act::fail, ENOSPC}, {Call::write, 3, Act::fail, EIO}},
     .outcome = Outcome::torn,
     .saysLength = true},
    {"ReadingTheFileFails", {{Call::read, 1, Act::fail, EIO}}, Outcome::allOld},
    {"LengthUnknown", {{Call::status, 1, Act::fail, EIO}}, Outcome::allOld},
    // Another program cuts the file between the length check and the write,
    // to below the first place: the write lands past the new end.
    {.what = "CutShortJustBeforeTheWrite",
     .faults = {{Call::write, 1, Act::cutBefore, 0, 8}},
     .outcome = Outcome::allOld,
     .saysLength = true},
    // ... or just before the places are read, inside them.
    {"CutShortBeforeThePlacesAreRead", {{Call::status, 2, Act::cutBefore, 0, 20}}, Outcome::allOld},
    {"KilledAtTheFirstWrite", {{Call::write, 1, Act::killBefore}}, Outcome::killed},
    {.what = "KilledRightAfterTheFirstWrite",
     .faults = {{Call::write, 1, Act::killAfter}},
     .outcome = Outcome::killed,
     .whole = 1},
    {.what = "KilledHalfWayThroughAPlace",
     .faults = {{Call::write, 1, Act::shortWrite}, {Call::write, 2, Act::killBefore}},
     .outcome = Outcome::killed,
     .partOfOne = true},
    {.what = "KilledAtTheSecondWrite",
     .faults = {{Call::write, 2, Act::killBefore}},
     .outcome = Outcome::killed,
     .reachedWith = 2,
     .whole = 1},
    {.what = "KilledRightAfterTheSecondWrite",
     .faults = {{Call::write, 2, Act::killAfter}},
     .outcome = Outcome::killed,
     .reachedWith = 2,
     .whole = 2},
    {.what = "KilledAtTheThirdWrite",
     .faults = {{Call::write, 3, Act::killBefore}},
     .outcome = Outcome::killed,
     .reachedWith = 3,
     .whole = 2},
    // After every place, before the change is marked done: it stands.
    {.what = "KilledRightAfterTheLastWrite",
     .faults = {{Call::write, 0, Act::killAfter}},
     .outcome = Outcome::killed,
     .perPlace = 1,
     .whole = everyPlace},
    {.what = "KilledAtTheCheckAfterTheWrites",
     .faults = {{Call::status, 5, Act::killBefore}},
     .outcome = Outcome::killed,
     .perPlace = 2,
     .whole = everyPlace},
    {"HistoryWriteFails", {{Call::write, 1, Act::fail, ENOSPC}}, Outcome::notRecorded, Target::history},
    {"HistorySyncFails", {{Call::sync, 1, Act::fail, EIO}}, Outcome::notRecorded, Target::history},
    {"HistoryWriteShort", {{Call::write, 1, Act::shortWrite}}, Outcome::allNew, Target::history},
    {"KilledAfterTheRecord", {{Call::write, 1, Act::killAfter}}, Outcome::killed, Target::history},
    {"KilledAtTheRecordsSync", {{Call::sync, 1, Act::killBefore}}, Outcome::killed, Target::history},
    // Before the aircraft file is touched: only the history's torn end is left.
    {.what = "KilledHalfWayThroughTheRecord",
     .faults = {{Call::write, 1, Act::shortWrite}, {Call::write, 2, Act::killBefore}},
     .outcome = Outcome::killed,
     .target = Target::history,
     .toldAtOpen = "damaged"},
    {.what = "KilledBeforeTheDoneMark",
     .faults = {{Call::write, 2, Act::killBefore}},
     .outcome = Outcome::killed,
     .target = Target::history,
     .whole = everyPlace},
    // The mark that the change is done is not written: it stays done.
    {"DoneMarkFails", {{Call::write, 2, Act::fail, EIO}}, Outcome::markLost, Target::history},
    {"DoneMarkShortThenFails",
     {{Call::write, 2, Act::shortWrite}, {Call::write, 3, Act::fail, ENOSPC}},
     Outcome::markLost,
     Target::history},
};

// Which program opens the file next, after a kill.
enum class Next { core, cli };

struct Case {
    Row row;
    Plan plan;
    Next next = Next::core;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.plan.what << " on " << c.row.field; }

// The plan's faults for the row.
std::vector<Fault> faultsFor(const Plan& plan, const Row& row)
{
    std::vector<Fault> out = plan.faults;
    for (Fault& f : out)
        f.nth += plan.perPlace * row.places;
    return out;
}

// The DONE of the row reaches the plan's kill.
bool reaches(const Plan& plan, const Row& row)
{
    return plan.outcome == Outcome::killed && row.places >= plan.reachedWith;
}

std::vector<Case> allCases()
{
    std::vector<Case> out;
    for (const Plan& p : plans)
        for (const Row& r : rows) {
            out.push_back({r, p});
            if (p.outcome == Outcome::killed || p.outcome == Outcome::torn || p.outcome == Outcome::markLost)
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
void done(Session& session, const Landmarks& at, const Row& row)
{
    const FieldId written[] = {byName(row.field).id};
    session.commit(at, written, planEntry(session.file(), byName(row.field), at, row.text));
}

// The bytes the row's DONE leaves, worked out on a copy of the file.
Bytes afterDone(const TempFolder& folder, const Bytes& before, const Row& row)
{
    const std::string path = folder.write("COPY.AIR", before);
    Session copy;
    copy.open(path);
    done(copy, locate(copy.file(), needed), row);
    const Change* recorded = copy.changes().newest();
    if (!recorded) {
        ADD_FAILURE() << "the DONE was not recorded";
    } else {
        EXPECT_EQ(recorded->places.size(), static_cast<std::size_t>(row.places)) << "the places the DONE writes";
    }
    copy.close();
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
    Session session;
    session.open(path);
    std::string said;
    for (const std::string& n : session.takeNotices())
        said += n + "\n";
    session.close();
    return said;
}

// Undoes the newest change recorded; returns why not, when it is refused.
std::optional<AircraftError> undoNewest(const std::string& path)
{
    Session session;
    session.open(path);
    std::optional<AircraftError> refused;
    try {
        session.undo();
    } catch (const AircraftError& e) {
        refused = e;
    }
    session.close();
    return refused;
}

class UnderFaults : public testing::TestWithParam<Case> {
protected:
    void TearDown() override { faults::disarm(); }

    // Runs the DONE with the faults armed; returns the error it gave, if any.
    std::optional<std::string> run(const std::string& path)
    {
        Session session;
        session.open(path);
        const Landmarks at = locate(session.file(), needed);
        const std::string& history = session.history().fileName();
        if (!std::filesystem::exists(history)) {
            // The history as the first change makes it, so that its faults can be armed.
            const sys::FileStatus& id = session.file().identity();
            std::ofstream out(history, std::ios::binary);
            const auto head = record::file({sys::fullName(path), id.device, id.file});
            out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
        }
        faults::arm(GetParam().plan.target == Target::history ? history : path,
                    faultsFor(GetParam().plan, GetParam().row));
        std::optional<std::string> error;
        try {
            done(session, at, GetParam().row);
        } catch (const AircraftError& e) {
            error = e.what();
        }
        faults::disarm();
        for (const std::string& n : session.takeNotices())
            notices += n + "\n";
        session.close();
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

// Every byte of the file is the old one or the new one.
testing::AssertionResult eachOldOrNew(const Bytes& left, const Bytes& old, const Bytes& wanted)
{
    if (left.size() != old.size())
        return testing::AssertionFailure() << "length " << left.size() << ", expected " << old.size();
    for (std::size_t i = 0; i < left.size(); ++i)
        if (left[i] != old[i] && left[i] != wanted[i])
            return testing::AssertionFailure() << "byte " << i + 1 << " is neither old nor new";
    return testing::AssertionSuccess();
}

TEST_P(UnderFaults, TheFileHoldsAllOfTheOldBytesOrAllOfTheNew)
{
    const auto& [row, plan, next] = GetParam();
    const Bytes before = samples::buildAircraft({});
    const Bytes wanted = afterDone(folder, before, row);
    ASSERT_FALSE(sameBytes(wanted, before)) << "the DONE changes nothing";
    const std::string path = folder.write("T.AIR", before);
    const Bytes& old = before;

    std::optional<std::string> error;
    bool killed = false;
    if (plan.outcome == Outcome::killed)
        killed = runKilled(path);
    else
        error = run(path);
    const Bytes leftByTheDone = samples::readWholeFile(path);
    const std::string said = openAgain(path, next);
    const Bytes after = samples::readWholeFile(path);
    // A cut file is compared up to where it ends; it never grows past its length.
    ASSERT_LE(after.size(), before.size());
    const bool cut = after.size() < before.size();
    const std::string length = "it is now " + std::to_string(after.size()) + " bytes long";
    // Whether the change stands, recorded, once the file is opened again.
    bool stands = false;

    switch (plan.outcome) {
    case Outcome::killed: {
        const bool reached = reaches(plan, row);
        ASSERT_EQ(killed, reached) << (reached ? "not killed" : "killed");
        if (!reached) {
            EXPECT_TRUE(sameBytes(after, wanted));
            EXPECT_THAT(said, Not(HasSubstr("cut short")));
            stands = true;
            break;
        }
        const int whole = std::min(plan.whole, row.places);
        if (plan.toldAtOpen) {
            // The record itself was cut short: the file was never touched.
            EXPECT_TRUE(sameBytes(leftByTheDone, old));
            EXPECT_TRUE(sameBytes(after, old));
            EXPECT_THAT(said, HasSubstr(plan.toldAtOpen));
            EXPECT_THAT(said, Not(HasSubstr("cut short")));
        } else if (whole == row.places) {
            // Every place written: the next open marks it done.
            EXPECT_TRUE(sameBytes(leftByTheDone, wanted));
            EXPECT_TRUE(sameBytes(after, wanted));
            EXPECT_THAT(said, HasSubstr("was cut short after every byte of it was written; it stands"));
            stands = true;
        } else if (whole == 0 && !plan.partOfOne) {
            EXPECT_TRUE(sameBytes(leftByTheDone, old));
            EXPECT_TRUE(sameBytes(after, old));
            EXPECT_THAT(said, HasSubstr("was cut short; the file is as it was before it"));
        } else {
            // Some of it: put back.
            EXPECT_FALSE(sameBytes(leftByTheDone, old)) << "the kill left nothing of the change";
            EXPECT_FALSE(sameBytes(leftByTheDone, wanted)) << "the kill left all of the change";
            EXPECT_TRUE(eachOldOrNew(leftByTheDone, old, wanted));
            EXPECT_TRUE(sameBytes(after, old));
            EXPECT_THAT(said, HasSubstr("was cut short and was put back as it was before"));
        }
        break;
    }
    case Outcome::torn:
        ASSERT_TRUE(error) << "no error was given";
        EXPECT_THAT(*error, HasSubstr("may now hold part of the new value"));
        EXPECT_THAT(*error, HasSubstr("; it is now " + std::to_string(leftByTheDone.size()) + " bytes long"));
        EXPECT_TRUE(eachOldOrNew(leftByTheDone, old, wanted));
        EXPECT_FALSE(sameBytes(leftByTheDone, old)) << "nothing of the value was left";
        EXPECT_TRUE(sameBytes(after, old));
        EXPECT_THAT(said, HasSubstr("was cut short and was put back as it was before"));
        break;
    case Outcome::allNew:
    case Outcome::notRecorded:
    case Outcome::markLost:
        EXPECT_FALSE(error) << *error;
        EXPECT_TRUE(sameBytes(leftByTheDone, wanted));
        EXPECT_TRUE(sameBytes(after, wanted));
        if (plan.outcome == Outcome::notRecorded) {
            EXPECT_THAT(notices,
                        HasSubstr("This change cannot be undone: " + std::string(std::strerror(plan.faults[0].error))));
        } else if (plan.outcome == Outcome::allNew) {
            EXPECT_THAT(notices, Not(HasSubstr("cannot be undone")));
        }
        if (plan.outcome == Outcome::markLost) {
            EXPECT_THAT(said, HasSubstr("was cut short after every byte of it was written; it stands"));
        } else {
            EXPECT_THAT(said, Not(HasSubstr("cut short")));
        }
        stands = plan.outcome != Outcome::notRecorded;
        break;
    case Outcome::allOld:
        ASSERT_TRUE(error) << "no error was given";
        EXPECT_THAT(*error, HasSubstr("nothing was written"));
        EXPECT_THAT(*error, HasSubstr("\"" + path + "\""));
        if (plan.saysLength) {
            EXPECT_THAT(*error, HasSubstr("; " + length + ", so nothing was written"));
        }
        EXPECT_THAT(said, Not(HasSubstr("cut short")));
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
    }

    // A change that stands is in the history to be undone; one put back or
    // never written, or not recorded, is not.
    const std::optional<AircraftError> refused = undoNewest(path);
    if (stands) {
        EXPECT_FALSE(refused) << refused->what();
        EXPECT_TRUE(sameBytes(samples::readWholeFile(path), old));
    } else {
        ASSERT_TRUE(refused) << "a change was undone";
        EXPECT_EQ(refused->cause(), Cause::nothingToDo) << refused->what();
        EXPECT_TRUE(sameBytes(samples::readWholeFile(path), after));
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
    const Row row{"engineCount", "3", 3};
    const Bytes wanted = afterDone(folder, before, row);
    const std::string path = folder.write("T.AIR", before);
    Session session;
    session.open(path);
    const Landmarks at = locate(session.file(), needed);
    constexpr std::int64_t cutTo = 300; // inside the engine count's span
    faults::arm(path, {{Call::write, 1, Act::otherCuts, 0, cutTo}});
    done(session, at, row);
    faults::disarm();
    ASSERT_TRUE(faults::otherProgramCut());
    session.close();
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
    Session session;
    session.open(path);
    const Landmarks at = locate(session.file(), needed);
    // The first read is the file's first bytes, read afresh; the second, the first place.
    faults::arm(path, {{Call::read, 2, Act::cutBefore, 0, 300}});
    try {
        done(session, at, {"engineCount", "3", 3});
        ADD_FAILURE() << "written";
    } catch (const AircraftError& e) {
        EXPECT_THAT(e.what(), HasSubstr("nothing was written"));
    }
    faults::disarm();
    session.close();
    EXPECT_TRUE(sameBytes(samples::readWholeFile(path), Bytes(before.begin(), before.begin() + 300)));
}

// A cut while the places are written that leaves every place whole keeps the
// value: it is stored, and the file keeps its new length.
TEST(OtherPrograms, ACutThatLeavesThePlacesWholeKeepsTheValue)
{
    TempFolder folder;
    const Bytes before = samples::buildAircraft({});
    const Row row{"engineCount", "3", 3};
    const Bytes wanted = afterDone(folder, before, row);
    const std::string path = folder.write("T.AIR", before);
    Session session;
    session.open(path);
    const Landmarks at = locate(session.file(), needed);
    constexpr std::int64_t cutTo = 1000; // past the engine count's three places
    faults::arm(path, {{Call::write, 2, Act::cutBefore, 0, cutTo}});
    EXPECT_NO_THROW(done(session, at, row));
    faults::disarm();
    session.close();
    EXPECT_TRUE(sameBytes(samples::readWholeFile(path), Bytes(wanted.begin(), wanted.begin() + cutTo)));
}

} // namespace

namespace {

// Another program cuts the file inside a place right after the place's
// write: what the DONE wrote is taken back as far as the file reaches, and
// the file keeps the length it was cut to, never more.
struct CutAfterAWrite {
    const char* what;
    Row row;
    int write; // of the row's places, counted from 1
    std::int64_t cutTo; // inside that place
};

void PrintTo(const CutAfterAWrite& c, std::ostream* os) { *os << c.what; }

class CutJustAfterAWrite : public testing::TestWithParam<CutAfterAWrite> { };

TEST_P(CutJustAfterAWrite, LeavesTheFileAtTheLengthItWasCutTo)
{
    const CutAfterAWrite& c = GetParam();
    TempFolder folder;
    const Bytes before = samples::buildAircraft({});
    const std::string path = folder.write("T.AIR", before);
    Session session;
    session.open(path);
    const Landmarks at = locate(session.file(), needed);
    faults::arm(path, {{Call::write, c.write, Act::cutAfter, 0, c.cutTo}});
    try {
        done(session, at, c.row);
        ADD_FAILURE() << "written";
    } catch (const AircraftError& e) {
        EXPECT_THAT(e.what(),
                    HasSubstr("it is now " + std::to_string(c.cutTo) + " bytes long, so nothing was written"));
        EXPECT_EQ(e.wrote(), Wrote::nothing);
    }
    faults::disarm();
    session.close();
    EXPECT_TRUE(sameBytes(samples::readWholeFile(path), Bytes(before.begin(), before.begin() + c.cutTo)));
}

// The dry weight's four bytes lie at 627 to 630; the engine count's
// second place, 867 and 868.
INSTANTIATE_TEST_SUITE_P(Places, CutJustAfterAWrite,
                         testing::Values(CutAfterAWrite{"InsideTheOnlyPlace", {"dryWeight", "7777", 1}, 1, 628},
                                         CutAfterAWrite{"InsideTheSecondOfThree", {"engineCount", "3", 3}, 2, 867}),
                         [](const auto& test) { return std::string(test.param.what); });

// An undo, a redo or a revert is recorded before the file is touched: when
// the history cannot be written, it writes nothing, and vantorel4-cli says
// why, in the system's words.
enum class Taken { undo, redo, revert };

struct StepUnderFault {
    const char* what;
    Taken step;
    Fault fault;
};

void PrintTo(const StepUnderFault& c, std::ostream* os) { *os << c.what; }

class HistoryUnwritable : public testing::TestWithParam<StepUnderFault> { };

TEST_P(HistoryUnwritable, AStepWritesNothingAndSaysWhy)
{
    const StepUnderFault& c = GetParam();
    TempFolder folder;
    const std::string path = folder.write("T.AIR", samples::buildAircraft({}));
    std::ostringstream ignored;
    ASSERT_EQ(cli::run({"set", path, "wingArea=200"}, ignored, ignored), 0);
    if (c.step == Taken::redo) {
        ASSERT_EQ(cli::run({"undo", path}, ignored, ignored), 0);
    }
    const Bytes held = samples::readWholeFile(path);
    const char* command = c.step == Taken::undo ? "undo" : c.step == Taken::redo ? "redo" : "revert";
    std::string history;
    {
        Session session;
        session.open(path, AircraftFile::Access::readOnly);
        history = session.history().fileName();
    }

    faults::arm(history, {c.fault});
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::run({command, path}, out, err);
    faults::disarm();
    EXPECT_EQ(status, 1);
    // Why, once, in the words of a step that was not made.
    EXPECT_THAT(err.str(), HasSubstr(std::string("cannot be written (") + std::strerror(c.fault.error)
                                     + "), so nothing was written"));
    EXPECT_THAT(err.str(), Not(HasSubstr("cannot be undone")));
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(sameBytes(samples::readWholeFile(path), held));
    // The history is as it was: the step goes on once it can be recorded.
    EXPECT_EQ(cli::run({command, path}, ignored, ignored), 0);
    EXPECT_FALSE(sameBytes(samples::readWholeFile(path), held));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, HistoryUnwritable,
    testing::Values(StepUnderFault{"UndoWriteFails", Taken::undo, {Call::write, 1, Act::fail, ENOSPC}},
                    StepUnderFault{"UndoSyncFails", Taken::undo, {Call::sync, 1, Act::fail, EIO}},
                    StepUnderFault{"RedoWriteFails", Taken::redo, {Call::write, 1, Act::fail, ENOSPC}},
                    StepUnderFault{"RevertWriteFails", Taken::revert, {Call::write, 1, Act::fail, EDQUOT}}),
    [](const auto& test) { return std::string(test.param.what); });

// What another writer of ours finds while the history is cut or moved at an
// open: the file's lock held, so that it waits rather than append to a
// history that is being cut or renamed under it.
struct AtOpen {
    const char* what;
    // Leaves the history that the open of the file at the path it returns
    // repairs or moves, and the call on it where that is done.
    std::string (*prepare)(const TempFolder& folder, const std::string& path, std::string& history);
    Fault fault;
    const char* told;
};

void PrintTo(const AtOpen& c, std::ostream* os) { *os << c.what; }

std::string asked; // the aircraft file whose lock the probe asks for
int probes = 0;
int heldByAnother = 0;

void askForTheLock()
{
    ++probes;
    AircraftFile other;
    other.open(asked);
    const AircraftFile::ChangeLock lock(other, std::try_to_lock);
    heldByAnother += lock.held() ? 0 : 1;
}

std::string historyOf(const std::string& path)
{
    Session session;
    session.open(path, AircraftFile::Access::readOnly);
    return session.history().fileName();
}

class RepairAtOpen : public testing::TestWithParam<AtOpen> { };

TEST_P(RepairAtOpen, HoldsTheFilesLock)
{
    TempFolder folder;
    const std::string path = folder.write("T.AIR", samples::buildAircraft({}));
    std::ostringstream ignored;
    ASSERT_EQ(cli::run({"set", path, "wingArea=200"}, ignored, ignored), 0);
    std::string history = historyOf(path);
    asked = GetParam().prepare(folder, path, history);
    probes = heldByAnother = 0;
    Fault probe = GetParam().fault;
    probe.probe = askForTheLock;
    faults::arm(history, {probe});
    Session session;
    session.open(asked);
    faults::disarm();
    EXPECT_THAT(testing::PrintToString(session.takeNotices()), HasSubstr(GetParam().told));
    EXPECT_EQ(probes, 1);
    EXPECT_EQ(heldByAnother, 1);
}

INSTANTIATE_TEST_SUITE_P(Repairs, RepairAtOpen,
                         testing::Values(
                             // Its sound part is brought to disk right after the tail is cut.
                             AtOpen{"ADamagedTail",
                                    [](const TempFolder&, const std::string& path, std::string& history) {
                                        std::ofstream(history, std::ios::binary | std::ios::app) << "no record of ours";
                                        return path;
                                    },
                                    {Call::sync, 1, Act::probe},
                                    "was damaged"},
                             // It says first, in its new place, that the file was renamed.
                             AtOpen{"AMovedFile",
                                    [](const TempFolder& folder, const std::string& path, std::string&) {
                                        std::string moved = folder.path("U.AIR");
                                        std::filesystem::rename(path, moved);
                                        return moved;
                                    },
                                    {Call::write, 1, Act::probe},
                                    "its history goes with it"}),
                         [](const auto& test) { return std::string(test.param.what); });

// The state folder's list of identities cannot take a new history's entry
// (the disk full): the change is made all the same, and the list is emptied,
// so that the file still finds its history once it is moved.
TEST(ListOfIdentities, ThatCannotTakeAnEntryIsMadeAgain)
{
    TempFolder folder;
    const std::string saved = std::getenv("XDG_STATE_HOME");
    ::setenv("XDG_STATE_HOME", folder.path("state").c_str(), 1);
    std::ostringstream ignored;
    for (const char* name : {"A.AIR", "B.AIR"})
        ASSERT_EQ(cli::run({"set", folder.write(name, samples::buildAircraft({})), "wingArea=200"}, ignored, ignored),
                  0);
    const std::string path = folder.write("C.AIR", samples::buildAircraft({}));
    faults::arm(folder.path("state/vantorel4/identities"), {{Call::write, 1, Act::fail, ENOSPC}});
    std::ostringstream err;
    const int status = cli::run({"set", path, "wingArea=200"}, ignored, err);
    const int writes = faults::count(Call::write);
    faults::disarm();
    EXPECT_EQ(status, 0) << err.str();
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(err.str(), "");
    const std::string moved = folder.path("D.AIR");
    std::filesystem::rename(path, moved);
    err.str("");
    EXPECT_EQ(cli::run({"undo", moved}, ignored, err), 0) << err.str();
    EXPECT_THAT(err.str(), HasSubstr("its history goes with it"));
    EXPECT_TRUE(sameBytes(samples::readWholeFile(moved), samples::buildAircraft({})));
    ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
}

// A new history's entry in the list is on disk before its first record is
// said written, however that record is synced: on its own for one file of
// the command line, or for the editor's DONE.
struct FirstChange {
    const char* what;
    void (*make)(const std::string& path);
};

class ListedBeforeTheRecord : public testing::TestWithParam<FirstChange> { };

TEST_P(ListedBeforeTheRecord, IsSynced)
{
    TempFolder folder;
    const std::string saved = std::getenv("XDG_STATE_HOME");
    ::setenv("XDG_STATE_HOME", folder.path("state").c_str(), 1);
    std::ostringstream ignored;
    for (const char* name : {"A.AIR", "B.AIR"}) // the list made, and sound
        ASSERT_EQ(cli::run({"set", folder.write(name, samples::buildAircraft({})), "wingArea=200"}, ignored, ignored),
                  0);
    const std::string path = folder.write("C.AIR", samples::buildAircraft({}));
    faults::arm(folder.path("state/vantorel4/identities"), {});
    GetParam().make(path);
    const int syncs = faults::count(Call::sync);
    faults::disarm();
    EXPECT_GE(syncs, 1);
    EXPECT_FALSE(sameBytes(samples::readWholeFile(path), samples::buildAircraft({})));
    ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    FirstChanges, ListedBeforeTheRecord,
    testing::Values(FirstChange{"OneFileOfTheCommandLine",
                                [](const std::string& path) {
                                    std::ostringstream ignored;
                                    EXPECT_EQ(cli::run({"set", path, "wingArea=200"}, ignored, ignored), 0);
                                }},
                    FirstChange{"TheEditorsDone",
                                [](const std::string& path) {
                                    Session session;
                                    session.open(path);
                                    done(session, locate(session.file(), needed), {"wingArea", "200", 1});
                                }}),
    [](const auto& test) { return std::string(test.param.what); });

} // namespace
