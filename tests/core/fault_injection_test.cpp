// Every DONE that writes several places, met by faults below the core: the
// system refusing or shortening a write, a failing read, the process killed,
// and the file cut short by another program. Afterwards the file holds all
// of the old bytes or all of the new ones, and the error says which.

#include "error.h"
#include "fault_injection.h"
#include "field_table.h"
#include "name_field.h"
#include "test_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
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

const Row rows[] = {{"engineCount", "3"}, {"mainFuel", "30000"}, {"auxFuel", "101"}, {"overspeedMach", "1.25"},
                    {"name", "Osprey"}};

enum class Outcome {
    allNew,
    allOld, // and the error says nothing was written
    torn, // the error names the bytes that may hold part of the value
};

struct Plan {
    const char* what;
    std::vector<Fault> faults;
    Outcome outcome;
    bool killed = false;
};

// Where the sample's span of places lies is found by the core; the cuts
// below are relative to the sample's flight block at 257 and name at 9.
const Plan plans[] = {
    {"FirstWriteFails", {{Call::write, 1, Act::fail, ENOSPC}}, Outcome::allOld},
    {"FirstWriteShort", {{Call::write, 1, Act::shortWrite}}, Outcome::allNew},
    {"ShortThenFails", {{Call::write, 1, Act::shortWrite}, {Call::write, 2, Act::fail, ENOSPC}}, Outcome::allOld},
    {"ShortThenFailsAndSoDoesTheUndo",
     {{Call::write, 1, Act::shortWrite}, {Call::write, 2, Act::fail, ENOSPC}, {Call::write, 3, Act::fail, EIO}},
     Outcome::torn},
    {"ReadingTheSpanFails", {{Call::read, 1, Act::fail, EIO}}, Outcome::allOld},
    {"LengthUnknown", {{Call::status, 1, Act::fail, EIO}}, Outcome::allOld},
    // Another program cuts the file between the length check and the write,
    // to below the first place: the write lands past the new end.
    {"CutShortJustBeforeTheWrite", {{Call::write, 1, Act::cutBefore, 0, 8}}, Outcome::allOld},
    // ... or while it is written, inside the span.
    {"CutShortDuringTheWrite", {{Call::status, 2, Act::cutBefore, 0, 20}}, Outcome::allOld},
    {"KilledAtTheFirstWrite", {{Call::write, 1, Act::killBefore}}, Outcome::allOld, true},
    {"KilledRightAfterTheFirstWrite", {{Call::write, 1, Act::killAfter}}, Outcome::allNew, true},
    {"KilledAtTheSecondWrite", {{Call::write, 2, Act::killBefore}}, Outcome::allNew},
    {"KilledAtTheThirdWrite", {{Call::write, 3, Act::killBefore}}, Outcome::allNew},
    {"KilledBeforeTheCheckAfterTheWrite", {{Call::status, 2, Act::killBefore}}, Outcome::allNew, true},
};

struct Case {
    Row row;
    Plan plan;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.plan.what << " on " << c.row.field; }

std::vector<Case> allCases()
{
    std::vector<Case> out;
    for (const Plan& p : plans)
        for (const Row& r : rows)
            out.push_back({r, p});
    return out;
}

std::string caseName(const testing::TestParamInfo<Case>& info)
{
    return std::string(info.param.plan.what) + "_" + info.param.row.field;
}

// The DONE of the row, as a page makes it.
void done(AircraftFile& file, const Landmarks& at, const Row& row)
{
    if (std::string_view(row.field) == "name")
        writeName(file, NameField{at[Landmark::nameEnd]}, row.text);
    else
        writeEntry(file, at, byName(row.field), row.text);
}

// The bytes the row's DONE leaves, worked out on a copy of the file.
Bytes afterDone(const TempFolder& folder, const Bytes& before, const Row& row)
{
    const std::string path = folder.write("COPY.AIR", before);
    AircraftFile copy;
    copy.open(path);
    done(copy, locate(copy, {Landmark::nameEnd, Landmark::flightBase, Landmark::horsepowerOffset}), row);
    copy.closeAll();
    return samples::readWholeFile(path);
}

class UnderFaults : public testing::TestWithParam<Case> {
protected:
    void TearDown() override { faults::disarm(); }

    // Runs the DONE with the faults armed; returns the error it gave, if any.
    std::optional<std::string> run(const std::string& path)
    {
        AircraftFile file;
        file.open(path);
        const Landmarks at = locate(file, {Landmark::nameEnd, Landmark::flightBase, Landmark::horsepowerOffset});
        faults::arm(path, GetParam().plan.faults);
        try {
            done(file, at, GetParam().row);
        } catch (const AircraftError& e) {
            return e.what();
        }
        faults::disarm();
        file.closeAll();
        return std::nullopt;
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
};

TEST_P(UnderFaults, TheFileHoldsAllOfTheOldBytesOrAllOfTheNew)
{
    const auto& [row, plan] = GetParam();
    const Bytes before = samples::buildAircraft({});
    const Bytes wanted = afterDone(folder, before, row);
    ASSERT_FALSE(sameBytes(wanted, before)) << "the DONE changes nothing";
    const std::string path = folder.write("T.AIR", before);

    std::optional<std::string> error;
    if (plan.killed) {
        ASSERT_TRUE(runKilled(path)) << "the process was not killed";
    } else {
        error = run(path);
    }

    Bytes after = samples::readWholeFile(path);
    // A cut file is compared up to where it ends; it never grows past its length.
    ASSERT_LE(after.size(), before.size());
    const bool cut = after.size() < before.size();
    const Bytes& old = before;
    switch (plan.outcome) {
    case Outcome::allNew:
        EXPECT_FALSE(error) << *error;
        EXPECT_TRUE(sameBytes(after, wanted));
        break;
    case Outcome::allOld:
        if (!plan.killed) {
            ASSERT_TRUE(error) << "no error was given";
            EXPECT_THAT(*error, HasSubstr("nothing was written"));
            EXPECT_THAT(*error, HasSubstr("\"" + path + "\""));
        }
        if (cut) {
            // The bytes past the cut are the other program's doing; up to
            // it, and between the cut and the span, nothing of the value.
            for (std::size_t i = 0; i < after.size(); ++i) {
                if (after[i] != old[i]) {
                    ASSERT_EQ(after[i], 0) << "byte " << i + 1 << " holds part of the value";
                }
            }
        } else {
            EXPECT_TRUE(sameBytes(after, old));
        }
        break;
    case Outcome::torn:
        ASSERT_TRUE(error);
        EXPECT_THAT(*error, Not(HasSubstr("nothing was written")));
        EXPECT_THAT(*error, HasSubstr("may now hold part of the new value"));
        // Nothing outside the span changed.
        for (std::size_t i = 0; i < after.size(); ++i)
            if (after[i] != old[i] && after[i] != wanted[i])
                ADD_FAILURE() << "byte " << i + 1 << " is neither old nor new";
        break;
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
    const Landmarks at = locate(file, {Landmark::nameEnd, Landmark::flightBase, Landmark::horsepowerOffset});
    constexpr std::int64_t cutTo = 300; // inside the engine count's span
    faults::arm(path, {{Call::write, 1, Act::otherCuts, 0, cutTo}});
    done(file, at, row);
    faults::disarm();
    ASSERT_TRUE(faults::otherProgramCut());
    file.closeAll();
    EXPECT_TRUE(sameBytes(samples::readWholeFile(path), Bytes(wanted.begin(), wanted.begin() + cutTo)));
}

} // namespace
