// vantorel4-cli's commands run in this process, on files in a folder of the
// test's own. What the commands must print is worked out from the sample
// builder's plans, which describe the files independently of the core.

#include "commands.h"
#include "test_files.h"
#include "version.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace testfiles;

namespace {

struct Result {
    int status;
    std::string out, err;
};

Result cli(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    const int status = cli::run(args, out, err);
    return {status, out.str(), err.str()};
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Each test works in a folder of its own, by bare file names as users do.
class Cli : public testing::Test {
protected:
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.root());
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    static void write(const std::string& name, const Bytes& bytes) { samples::writeAircraft(name, bytes); }
    static Bytes read(const std::string& name) { return samples::readWholeFile(name); }

private:
    TempFolder folder_;
    std::filesystem::path previous_;
};

// --- What the sample plans say the commands show ---

struct Row {
    std::string name;
    std::string shown;
    std::vector<std::int64_t> stored;
    bool notShown = false;
};

// The real-valued displays, worked out by hand from the stored values the
// plans give: Mach / 20480 and thrust * 13.67188 to 15 digits, fuel
// consumption / 512 to 7.
struct RealTexts {
    std::string mach, thrust, consumption;
};
const std::map<std::string, RealTexts> realTexts = {
    {"KESTREL.AIR", {" .239990234375", " 0", " 0"}},
    {"OSPREYJT.AIR", {" .810009765625", " 3500.00128", " .8496094"}},
    {"whisper.air", {" .2", " 0", " 0"}},
    {"DAWNPTRL.AIR", {" .15", " 0", " 0"}},
    {"SKYLINE.AIR", {" .839990234375", " 15996.0996", " 2.5"}},
    {"VORTEX.AIR", {" .35", " 0", " 0"}},
    {"PELICAN.AIR", {" .3", " 0", " 0"}},
};

std::string integer(std::int64_t v) { return (v < 0 ? "" : " ") + std::to_string(v); }

std::vector<Row> expectedRows(const samples::Sample& sample)
{
    const samples::SamplePlan& plan = sample.plan;
    auto v = [&](const char* name) {
        auto found = plan.values.find(name);
        return found == plan.values.end() ? std::int64_t{0} : found->second;
    };
    auto value = [&](const char* name) { return Row{name, integer(v(name)), {v(name)}}; };
    auto hidden = [&](const char* name) { return Row{name, "", {v(name)}, true}; };
    auto halves = [&](const char* name, const char* a, const char* b) {
        return Row{name, integer(v(a) + v(b)), {v(a), v(b)}};
    };
    const RealTexts& real = realTexts.at(sample.fileName);
    const std::int64_t gear = v("gearType");
    const std::string gearText = gear == 0 ? "FIX" : gear == 256 ? "RET" : "";
    std::vector<Row> rows = {
        value("engineCount"),
        hidden("clearedWithEngines1"),
        hidden("clearedWithEngines2"),
        halves("mainFuel", "mainFuelA", "mainFuelB"),
        halves("auxFuel", "auxFuelA", "auxFuelB"),
        {"overspeedMach", real.mach, {v("overspeedMach")}},
        hidden("overspeedMachB"),
        value("fuselageDrag"),
        value("flapsDrag"),
        value("gearDrag"),
        value("flapsLift"),
        value("spoilerDrag"),
        value("dryWeight"),
        {"gearType", gearText, {gear}},
        value("wingArea"),
        value("crashResistance"),
        value("rollRate"),
        value("pitchRate"),
        value("yawRate"),
        {"jetThrust", real.thrust, {v("jetThrust")}},
        {"jetFuelConsumption", real.consumption, {v("jetFuelConsumption")}},
        value("horsepower"),
    };
    for (std::size_t k = 0; k < plan.colourSlots.size(); ++k) {
        const std::int64_t slot = plan.colourSlots[k];
        const std::string shown = k >= 2 && slot == 0 ? " " : integer(slot + 4096);
        rows.push_back({std::string("colourSlot") + static_cast<char>('A' + k), shown, {slot}});
    }
    std::vector<std::int64_t> nameBytes(static_cast<std::size_t>(plan.capacity), 0);
    std::copy(plan.name.begin(), plan.name.end(), nameBytes.begin());
    rows.push_back({"name", plan.name, nameBytes});
    return rows;
}

struct ExpectedLandmark {
    std::string name;
    std::int64_t value;
    bool found;
};

std::vector<ExpectedLandmark> expectedLandmarks(const samples::SamplePlan& plan)
{
    return {{"nameEnd", 8 + plan.capacity, true},
            {"flightBase", plan.flightBase, true},
            {"horsepowerOffset", samples::horsepowerOffset(plan.horsepower),
             plan.horsepower != samples::HorsepowerKind::neither},
            {"colourBase", plan.colourMarkerAt + 7, true}};
}

std::string joined(const std::vector<std::int64_t>& values)
{
    std::string out;
    for (std::int64_t v : values)
        out += (out.empty() ? "" : ", ") + std::to_string(v);
    return out;
}

std::string expectedJson(const std::vector<samples::Sample>& fleet)
{
    std::string out = "[\n";
    for (std::size_t i = 0; i < fleet.size(); ++i) {
        const samples::Sample& s = fleet[i];
        out += "  {\n    \"file\": \"" + s.fileName + "\",\n    \"capacity\": " + std::to_string(s.plan.capacity)
               + ",\n    \"landmarks\": {\n";
        const auto landmarks = expectedLandmarks(s.plan);
        for (std::size_t k = 0; k < landmarks.size(); ++k)
            out += "      \"" + landmarks[k].name + "\": {\"value\": " + std::to_string(landmarks[k].value)
                   + ", \"found\": " + (landmarks[k].found ? "true" : "false") + "}"
                   + (k + 1 < landmarks.size() ? ",\n" : "\n");
        out += "    },\n    \"fields\": {\n";
        const auto rows = expectedRows(s);
        for (std::size_t k = 0; k < rows.size(); ++k)
            out += "      \"" + rows[k].name + "\": {\"shown\": \"" + rows[k].shown + "\", \"stored\": ["
                   + joined(rows[k].stored) + "]}" + (k + 1 < rows.size() ? ",\n" : "\n");
        out += std::string("    }\n  }") + (i + 1 < fleet.size() ? ",\n" : "\n");
    }
    return out + "]\n";
}

// Columns as wide as their widest text, two blanks apart, lines without
// trailing blanks. The texts here are ASCII.
std::string aligned(const std::vector<std::vector<std::string>>& rows)
{
    std::vector<std::size_t> widths(rows.front().size());
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c)
            line += row[c] + std::string(c + 1 < row.size() ? widths[c] - row[c].size() + 2 : 0, ' ');
        out += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    }
    return out;
}

std::string expectedTable(const std::vector<samples::Sample>& fleet)
{
    std::vector<std::vector<std::string>> rows = {{""}, {"capacity"}};
    for (const auto& l : expectedLandmarks(fleet.front().plan))
        rows.push_back({l.name});
    for (const Row& r : expectedRows(fleet.front()))
        rows.push_back({r.name});
    for (const samples::Sample& s : fleet) {
        std::size_t k = 0;
        rows[k++].push_back(s.fileName);
        rows[k++].push_back(integer(s.plan.capacity));
        for (const auto& l : expectedLandmarks(s.plan))
            rows[k++].push_back(integer(l.value) + (l.found ? "" : " (default)"));
        for (const Row& r : expectedRows(s))
            rows[k++].push_back(r.notShown ? integer(r.stored[0]) + " (stored)" : r.shown);
    }
    return aligned(rows);
}

class Fleet : public Cli {
protected:
    void SetUp() override
    {
        Cli::SetUp();
        for (const samples::Sample& s : fleet) {
            write(s.fileName, samples::buildAircraft(s.plan));
            files.push_back(s.fileName);
        }
    }
    std::vector<std::string> showArgs(std::vector<std::string> options) const
    {
        options.insert(options.begin(), "show");
        options.insert(options.end(), files.begin(), files.end());
        return options;
    }

    const std::vector<samples::Sample> fleet = samples::sampleFleet();
    std::vector<std::string> files;
};

TEST_F(Fleet, ShowJsonGivesEveryFieldAsThePagesShowItAndAsStored)
{
    const Result r = cli(showArgs({"--json"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expectedJson(fleet));
}

TEST_F(Fleet, ShowGivesATableForPeopleWithAColumnPerFile)
{
    const Result r = cli(showArgs({}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expectedTable(fleet));
}

TEST_F(Fleet, ShowCsvGivesAHeaderAndALinePerFile)
{
    const Result r = cli(showArgs({"--csv"}));
    EXPECT_EQ(r.status, 0) << r.err;
    const auto lines = linesOf(r.out);
    ASSERT_EQ(lines.size(), fleet.size() + 1);
    std::string header = "file,capacity,nameEnd,nameEndFound,flightBase,flightBaseFound,horsepowerOffset,"
                         "horsepowerOffsetFound,colourBase,colourBaseFound";
    for (const Row& row : expectedRows(fleet.front()))
        header += "," + row.name;
    EXPECT_EQ(lines[0], header);
    for (std::size_t i = 0; i < fleet.size(); ++i) {
        std::string line = fleet[i].fileName + "," + std::to_string(fleet[i].plan.capacity);
        for (const auto& l : expectedLandmarks(fleet[i].plan))
            line += "," + std::to_string(l.value) + (l.found ? ",true" : ",false");
        for (const Row& row : expectedRows(fleet[i]))
            line += "," + (row.notShown ? std::to_string(row.stored[0]) : row.shown);
        EXPECT_EQ(lines[i + 1], line);
    }
}

// Unreadable files are told on the error stream and left out; the rest is
// still shown.
TEST_F(Fleet, ShowLeavesOutWhatItCannotReadAndSaysSo)
{
    const Result r = cli({"show", "--json", "GONE.AIR", files[0]});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("GONE.AIR"), std::string::npos) << r.err;
    EXPECT_EQ(linesOf(r.err).size(), 1u) << r.err;
    EXPECT_EQ(r.out, expectedJson({fleet[0]}));
    EXPECT_FALSE(std::filesystem::exists("GONE.AIR"));
    EXPECT_EQ(cli({"show", "--json", "GONE.AIR"}).out, "[]\n");
}

// --- Outside text stays text ---

// A name holding a quote, a backslash, C0 and C1 control characters, DEL and
// a letter beyond ASCII (é), stored in Windows-1252.
const std::string awkwardName = "Q\"B\\S\x01T\tD\x7F"
                                "C\x9D"
                                "E\xE9";

class Awkward : public Cli {
protected:
    void SetUp() override
    {
        Cli::SetUp();
        samples::SamplePlan plan;
        plan.name = awkwardName;
        write(file, samples::buildAircraft(plan));
    }
    const std::string file = "fleet, old.AIR";
};

TEST_F(Awkward, JsonEscapesWhatJsonMust)
{
    const Result r = cli({"show", "--json", file});
    EXPECT_NE(r.out.find("\"file\": \"fleet, old.AIR\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"name\": {\"shown\": \"Q\\\"B\\\\S\\u0001T\\tD\\u007fC\\u009dE\xC3\xA9\", "
                         "\"stored\": [81, 34, 66, 92, 83, 1, 84, 9, 68, 127, 67, 157, 69, 233, 0,"),
              std::string::npos)
        << r.out;
}

TEST_F(Awkward, CsvQuotesFieldsWithCommasAndQuotes)
{
    const auto lines = linesOf(cli({"show", "--csv", file}).out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].substr(0, 17), "\"fleet, old.AIR\",") << lines[1];
    EXPECT_EQ(lines[1].substr(lines[1].rfind(",\"Q")), ",\"Q\"\"B\\S\x01T\tD\x7F"
                                                       "C\xC2\x9D"
                                                       "E\xC3\xA9\"");
}

// The tables for people reach a terminal: no control character of the
// file's may move its cursor or break a line.
TEST_F(Awkward, TablesShowControlCharactersAsReplacements)
{
    for (const auto& args : std::vector<std::vector<std::string>>{{"show", file}, {"diff", file, "B.AIR"}}) {
        write("B.AIR", samples::buildAircraft({}));
        const Result r = cli(args);
        for (char c : r.out)
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << int(c) << " in\n" << r.out;
        EXPECT_NE(r.out.find("Q\"B\\S\uFFFDT\uFFFDD\uFFFDC\uFFFDE\u00E9"), std::string::npos) << r.out;
    }
}

#ifndef _WIN32
// Linux file names are bytes; the output stays valid UTF-8 all the same.
TEST_F(Cli, FileNamesThatAreNotUtf8AreShownWithReplacements)
{
    write("\xFF\"x.AIR", samples::buildAircraft({}));
    EXPECT_NE(cli({"show", "--json", "\xFF\"x.AIR"}).out.find("\"file\": \"\uFFFD\\\"x.AIR\""), std::string::npos);
    EXPECT_NE(cli({"show", "--csv", "\xFF\"x.AIR"}).out.find("\n\"\uFFFD\"\"x.AIR\","), std::string::npos);
    // Encoded surrogates and code points past Unicode's end are no UTF-8 either.
    write("\xED\xA0\x80\xF4\x90\x80\x80.AIR", samples::buildAircraft({}));
    EXPECT_NE(cli({"show", "--json", "\xED\xA0\x80\xF4\x90\x80\x80.AIR"}).out.find("\"file\": \"\uFFFD\uFFFD.AIR\""),
              std::string::npos);
    const Result missing = cli({"show", "\xFF\x1B[2J.AIR"});
    EXPECT_NE(missing.err.find("\uFFFD\uFFFD[2J.AIR"), std::string::npos) << missing.err;
}
#endif

// --- set ---

// A sample trainer with these changes to its plan, and its bytes.
using PlanChange = std::function<void(samples::SamplePlan&)>;

Bytes trainer(const PlanChange& change = {})
{
    samples::SamplePlan plan{.horsepower = samples::HorsepowerKind::sim5n};
    if (change)
        change(plan);
    return samples::buildAircraft(plan);
}

// The name as a write leaves it: padded with blanks to the capacity.
std::string padded(const std::string& name) { return name + std::string(24 - name.size(), ' '); }

struct SetCase {
    std::string what;
    std::vector<std::string> assignments;
    PlanChange after; // how the file is then planned; unset: unchanged
    int status = 0;
    std::string refused = {}; // the field the error line names
    PlanChange before = {};
    std::size_t cutTo = 0; // the file's length, when cut short
};

void PrintTo(const SetCase& c, std::ostream* os) { *os << c.what; }

class Set : public Cli, public testing::WithParamInterface<SetCase> { };

TEST_P(Set, WritesWhatThePagesWouldOrNothing)
{
    const SetCase& c = GetParam();
    Bytes original = trainer(c.before);
    if (c.cutTo)
        original.resize(c.cutTo);
    write("K.AIR", original);
    std::vector<std::string> args = {"set", "K.AIR"};
    args.insert(args.end(), c.assignments.begin(), c.assignments.end());

    const Result r = cli(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, "");
    Bytes expected = original;
    if (c.after) {
        expected = trainer([&](samples::SamplePlan& plan) {
            if (c.before)
                c.before(plan);
            c.after(plan);
        });
    }
    EXPECT_TRUE(sameBytes(read("K.AIR"), expected));
    if (c.status == 0) {
        EXPECT_EQ(r.err, "");
    } else if (!c.refused.empty()) {
        ASSERT_EQ(linesOf(r.err).size(), 1u) << r.err;
        EXPECT_EQ(r.err.rfind("vantorel4-cli: K.AIR: " + c.refused + ": ", 0), 0u) << r.err;
    }
}

constexpr std::int16_t colour(int chart) { return samples::storedColour(chart); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Set, testing::Values(
    SetCase{"engineCountClearsItsTwoFields", {"engineCount=3"},
            [](auto& p) { p.values["engineCount"] = 3; p.values["clearedWithEngines1"] = 0; p.values["clearedWithEngines2"] = 0; }},
    SetCase{"mainFuelInHalvesToEven", {"mainFuel=41"}, [](auto& p) { p.values["mainFuelA"] = p.values["mainFuelB"] = 20; }},
    SetCase{"auxFuelInHalvesToEven", {"auxFuel=7"}, [](auto& p) { p.values["auxFuelA"] = p.values["auxFuelB"] = 4; }},
    SetCase{"overspeedMachWithItsSecondField", {"overspeedMach=.5"},
            [](auto& p) { p.values["overspeedMach"] = 10240; p.values["overspeedMachB"] = 42500; }},
    SetCase{"fuselageDragNegative", {"fuselageDrag=-120"}, [](auto& p) { p.values["fuselageDrag"] = -120; }},
    SetCase{"flapsDragUpToTheFirstOddCharacter", {"flapsDrag=12abc"}, [](auto& p) { p.values["flapsDrag"] = 12; }},
    SetCase{"gearDragWithBlanks", {"gearDrag= 1 000"}, [](auto& p) { p.values["gearDrag"] = 1000; }},
    SetCase{"flapsLiftHalfToEvenDown", {"flapsLift=2.5"}, [](auto& p) { p.values["flapsLift"] = 2; }},
    SetCase{"spoilerDragHalfToEvenUp", {"spoilerDrag=3.5"}, [](auto& p) { p.values["spoilerDrag"] = 4; }},
    SetCase{"dryWeightTo32Bits", {"dryWeight=2147483647"}, [](auto& p) { p.values["dryWeight"] = 2147483647; }},
    SetCase{"gearTypeRet", {"gearType=RET"}, [](auto& p) { p.values["gearType"] = 256; }},
    SetCase{"gearType256", {"gearType=256"}, [](auto& p) { p.values["gearType"] = 256; }},
    SetCase{"gearTypeFix", {"gearType=FIX"}, [](auto& p) { p.values["gearType"] = 0; }, 0, {},
            [](auto& p) { p.values["gearType"] = 256; }},
    SetCase{"gearType0", {"gearType=0"}, [](auto& p) { p.values["gearType"] = 0; }, 0, {},
            [](auto& p) { p.values["gearType"] = 256; }},
    SetCase{"wingAreaWithAnExponent", {"wingArea=1E3"}, [](auto& p) { p.values["wingArea"] = 1000; }},
    SetCase{"crashResistance", {"crashResistance=33"}, [](auto& p) { p.values["crashResistance"] = 33; }},
    SetCase{"rollRate", {"rollRate=81"}, [](auto& p) { p.values["rollRate"] = 81; }},
    SetCase{"pitchRate", {"pitchRate=-32768"}, [](auto& p) { p.values["pitchRate"] = -32768; }},
    SetCase{"yawRateEmptyIsZero", {"yawRate="}, [](auto& p) { p.values["yawRate"] = 0; }},
    SetCase{"jetThrustDividedByItsScale", {"jetThrust=3500"}, [](auto& p) { p.values["jetThrust"] = 256; }},
    SetCase{"jetFuelConsumptionTimes512", {"jetFuelConsumption=1.5"}, [](auto& p) { p.values["jetFuelConsumption"] = 768; }},
    SetCase{"horsepowerWhereTheVersionTextSays", {"horsepower=200"}, [](auto& p) { p.values["horsepower"] = 200; }},
    SetCase{"colourSlotA", {"colourSlotA=7"}, [](auto& p) { p.colourSlots[0] = colour(7); }},
    SetCase{"colourSlotK", {"colourSlotK=13"}, [](auto& p) { p.colourSlots[10] = colour(13); }},
    SetCase{"nameThenBlanks", {"name=Hawk"}, [](auto& p) { p.name = padded("Hawk"); }},
    SetCase{"nameInWindows1252", {"name=Caf\xC3\xA9"}, [](auto& p) { p.name = padded("Caf\xE9"); }},
    SetCase{"nameEmptyIsAllBlanks", {"name="}, [](auto& p) { p.name = padded(""); }},
    SetCase{"nameOfTheWholeCapacity", {"name=ABCDEFGHIJKLMNOPQRSTUVWX"}, [](auto& p) { p.name = "ABCDEFGHIJKLMNOPQRSTUVWX"; }},
    SetCase{"severalAtOnce", {"engineCount=2", "name=Hawk", "colourSlotC=0"},
            [](auto& p) { p.values["engineCount"] = 2; p.values["clearedWithEngines1"] = 0; p.values["clearedWithEngines2"] = 0;
                          p.name = padded("Hawk"); p.colourSlots[2] = colour(0); }},
    SetCase{"overflow", {"wingArea=40000"}, {}, 1, "wingArea"},
    SetCase{"fuelOverflowsByItsHalf", {"mainFuel=65535"}, {}, 1, "mainFuel"},
    SetCase{"overflowAfterItsScale", {"jetFuelConsumption=64"}, {}, 1, "jetFuelConsumption"},
    SetCase{"unknownField", {"wingSpan=30"}, {}, 1, "wingSpan"},
    SetCase{"fieldWrittenOnlyWithAnother", {"clearedWithEngines1=0"}, {}, 1, "clearedWithEngines1"},
    SetCase{"gearTypeOfNoButton", {"gearType=5"}, {}, 1, "gearType"},
    SetCase{"gearTypeInLowerCase", {"gearType=ret"}, {}, 1, "gearType"},
    SetCase{"nameTooLong", {"name=ABCDEFGHIJKLMNOPQRSTUVWXY"}, {}, 1, "name"},
    SetCase{"oneRefusedOfSeveralWritesNone", {"engineCount=2", "wingArea=40000", "name=Hawk"}, {}, 1, "wingArea"},
    SetCase{"pastTheEndOfAFileCutShort", {"engineCount=2", "jetFuelConsumption=1"}, {}, 1, "jetFuelConsumption",
            {}, 257 + 2842},
    SetCase{"noAssignment", {}, {}, 2},
    SetCase{"noEqualsSign", {"engineCount"}, {}, 2},
    SetCase{"aFieldTwice", {"engineCount=2", "engineCount=3"}, {}, 2}),
    [](const testing::TestParamInfo<SetCase>& info) { return info.param.what; });
// clang-format on

TEST_F(Cli, SetNeverCreatesAMissingFile)
{
    const Result r = cli({"set", "GONE.AIR", "engineCount=2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("vantorel4-cli: GONE.AIR: engineCount: ", 0), 0u) << r.err;
    EXPECT_FALSE(std::filesystem::exists("GONE.AIR"));
}

// Positions from the trainer's plan: flightBase 257, the name at 9 to 32.
TEST_F(Cli, DryRunTellsEachPlaceThatWouldChangeAndWritesNothing)
{
    const Bytes original = trainer();
    write("K.AIR", original);
    const Result r = cli({"set", "--dry-run", "K.AIR", "engineCount=3", "name=Hawk", "wingArea=160"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "K.AIR: engineCount at 461: 01 00 -> 03 00, shown \" 1\" -> \" 3\"\n"
                     "K.AIR: clearedWithEngines1 at 867: 01 00 -> 00 00, stored 1 -> 0\n"
                     "K.AIR: clearedWithEngines2 at 873: 03 00 -> 00 00, stored 3 -> 0\n"
                     "K.AIR: name at 9: 4B 65 73 74 72 65 6C 20 54 72 61 69 6E 65 72 00 00 00 00 00 00 00 00 00"
                     " -> 48 61 77 6B 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20,"
                     " shown \"Kestrel Trainer\" -> \"Hawk                    \"\n");
    EXPECT_TRUE(sameBytes(read("K.AIR"), original));
    EXPECT_EQ(cli({"set", "--dry-run", "K.AIR", "wingArea=160"}).out, "K.AIR: nothing would change\n");
}

TEST_F(Cli, DryRunRefusesAsTheWriteWould)
{
    write("K.AIR", trainer());
    const Result r = cli({"set", "--dry-run", "K.AIR", "engineCount=3", "wingArea=40000"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(sameBytes(read("K.AIR"), trainer()));
}

// --- diff ---

TEST_F(Cli, DiffListsTheFieldsWhoseShownTextDiffers)
{
    write("A.AIR", trainer());
    write("B.AIR", trainer([](auto& p) {
              p.values["engineCount"] = 2;
              p.name = "Hawk";
          }));
    const Result r = cli({"diff", "A.AIR", "B.AIR"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "             A.AIR            B.AIR\n"
                     "engineCount   1                2\n"
                     "name         Kestrel Trainer  Hawk\n");
    const Result same = cli({"diff", "A.AIR", "A.AIR"});
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.out, "");
    EXPECT_EQ(cli({"diff", "A.AIR", "GONE.AIR"}).status, 1);
}

// --- fields, usage ---

TEST_F(Cli, FieldsListsTheLayout)
{
    const Result r = cli({"fields"});
    EXPECT_EQ(r.status, 0);
    const auto lines = linesOf(r.out);
    ASSERT_EQ(lines.size(), 1 + expectedRows(samples::sampleFleet().front()).size());
    auto words = [](const std::string& line) {
        std::vector<std::string> out;
        std::istringstream in(line);
        for (std::string w; in >> w;)
            out.push_back(w);
        return out;
    };
    EXPECT_EQ(words(lines[0]),
              (std::vector<std::string>{"field", "landmark", "offset", "width", "places", "shown", "written"}));
    EXPECT_EQ(words(lines[1]),
              (std::vector<std::string>{"engineCount", "flightBase", "204", "16-bit", "1", "the", "value", "x"}));
    EXPECT_EQ(words(lines[4]).at(4), "2"); // mainFuel's two halves
    for (const std::string& line : lines) {
        if (line.rfind("horsepower ", 0) == 0) {
            EXPECT_NE(line.find("flightBase + horsepowerOffset  0 "), std::string::npos) << line;
        }
    }
}

struct Usage {
    std::vector<std::string> args;
    int status;
    std::string out; // a part of what is printed
};

class Statuses : public Cli, public testing::WithParamInterface<Usage> { };

TEST_P(Statuses, SayDoneRefusedOrNotUnderstood)
{
    write("K.AIR", trainer());
    const Result r = cli(GetParam().args);
    EXPECT_EQ(r.status, GetParam().status) << r.err;
    EXPECT_NE(r.out.find(GetParam().out), std::string::npos) << r.out;
    if (r.status == 2) {
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Statuses,
                         testing::Values(Usage{{"--version"}, 0, "vantorel4-cli " VANTOREL4_VERSION "\n"},
                                         Usage{{"--help"}, 0, "Usage: vantorel4-cli"},
                                         Usage{{"set", "--help"}, 0, "Usage: vantorel4-cli"},
                                         Usage{{"show", "K.AIR"}, 0, "  K.AIR\n"},
                                         Usage{{"show", "--", "K.AIR"}, 0, "  K.AIR\n"},
                                         Usage{{"show", "GONE.AIR"}, 1, ""},
                                         Usage{{}, 2, ""},
                                         Usage{{"list"}, 2, ""},
                                         Usage{{"show"}, 2, ""},
                                         Usage{{"show", "--xml", "K.AIR"}, 2, ""},
                                         Usage{{"show", "--json", "--csv", "K.AIR"}, 2, ""},
                                         Usage{{"diff", "K.AIR"}, 2, ""},
                                         Usage{{"fields", "K.AIR"}, 2, ""}));
// clang-format on

} // namespace
