// vantorel4-cli's commands run in this process, on files in a folder of the
// test's own. What `show` and `fields` print is compared with golden files;
// what `set` writes, with the files the sample builder makes from changed
// plans, independently of the core.

#include "cli_run.h"
#include "test_files.h"
#include "version.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef __linux__
#include <sys/inotify.h>
#include <unistd.h>
#endif

using namespace testfiles;

namespace {

using clitest::cli;
using clitest::Result;

// Splits with std::getline, so a line break at the very end adds no empty line, and an empty text
// gives no lines: "a\nb\n" and "a\nb" both give two. Only '\n' splits; a '\r' stays in its line.
// The tests use the size of the result to count error lines and CSV records.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The file of that name as the program takes it: in UTF-8 on Windows too,
// where a path made of a narrow string is read in the system's code page.
std::filesystem::path pathOf(const std::string& name)
{
#ifdef _WIN32
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
#else
    return name;
#endif
}

// Each test works in a folder of its own, by bare file names as users do.
class Cli : public testing::Test {
protected:
    // Moves the whole process into the test's folder, because bare names are looked up from the
    // working directory. That directory is shared by the process, so two of these tests must not
    // run at the same time in one process.
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.root());
    }
    // GoogleTest calls this before the fixture's members are destroyed, so the process has already
    // left the folder when folder_ goes. It also lets the next test record a directory that still
    // exists.
    void TearDown() override { std::filesystem::current_path(previous_); }

    // The name goes through pathOf, so a name outside ASCII reaches the same file here as it does
    // through the program's arguments. An existing file is replaced.
    static void write(const std::string& name, const Bytes& bytes) { samples::writeAircraft(pathOf(name), bytes); }
    static Bytes read(const std::string& name) { return samples::readWholeFile(pathOf(name)); }

private:
    TempFolder folder_;
    // The working directory from before SetUp, which TearDown returns to.
    std::filesystem::path previous_;
};

// --- Golden outputs ---

// The outputs are compared with the files in golden/, written once and read
// through by hand. VANTOREL4_UPDATE_GOLDEN=1 writes them anew from what the
// program prints; `git diff` then shows what changed.
std::string goldenPath(const std::string& name) { return std::string(VANTOREL4_GOLDEN) + "/" + name; }

// Opened in binary so that line ends are compared as they are stored. A file that cannot be opened
// gives an empty string and no error, which expectGolden takes to mean that the file is missing.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Compares an output with its golden file, or replaces that file when the variable is set. The
// ASSERT leaves this function only, so the calling test goes on with its later checks.
void expectGolden(const std::string& name, const std::string& actual)
{
    // Only the presence of the variable counts, not its value: set to 0 it still rewrites the
    // files. An updating run returns before any comparison, so it says nothing about whether the
    // output is right.
    if (std::getenv("VANTOREL4_UPDATE_GOLDEN")) {
        std::ofstream(goldenPath(name), std::ios::binary) << actual;
        return;
    }
    const std::string expected = readText(goldenPath(name));
    // An empty golden file is treated like a missing one, so an output that should be empty cannot
    // be held this way and needs a check of its own.
    ASSERT_FALSE(expected.empty()) << "no golden file " << goldenPath(name);
    EXPECT_EQ(actual, expected) << "differs from golden/" << name << " (VANTOREL4_UPDATE_GOLDEN=1 rewrites it)";
}

// Gives the length of the longest line in code points, not bytes, so that accented letters and
// replacement characters do not count as two or three columns. A character that a terminal draws
// two columns wide still counts as one.
std::size_t widestLine(const std::string& text)
{
    std::size_t widest = 0;
    for (const std::string& line : linesOf(text)) {
        std::size_t n = 0;
        // In UTF-8 the bytes after a character's first have the form 10xxxxxx. For an e with an
        // acute accent, C3 A9, the first byte masks to C0 and is counted, the second masks to 80
        // and is not, which makes one column.
        for (char c : line)
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) // not a continuation byte
                ++n;
        widest = std::max(widest, n);
    }
    return widest;
}

// Writes the files into the working directory, so it must run after SetUp. Two samples of the same
// file name would leave only the later one.
void writeFleet(const std::vector<samples::Sample>& fleet)
{
    for (const samples::Sample& s : fleet)
        samples::writeAircraft(pathOf(s.fileName), samples::buildAircraft(s.plan));
}

// Keeps the fleet's order, which is the order of the arguments and so of the records in the golden
// files.
std::vector<std::string> fileNames(const std::vector<samples::Sample>& fleet)
{
    std::vector<std::string> names;
    for (const samples::Sample& s : fleet)
        names.push_back(s.fileName);
    return names;
}

// One command line and the golden file its output must equal. The cases are filled by position, so
// a new member belongs at the end with a default value.
struct GoldenCase {
    // The file's name within golden/. It also names the test, with its dot replaced, so it has to
    // be unique within a suite.
    std::string golden;
    std::vector<std::string> args; // before the fleet's files
    bool forPeople = false; // held to 80 columns
};

// GoogleTest finds this overload by the argument's type and uses it when it prints a parameter.
// Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.golden; }

// The sample fleet, as the editor's pages show it.
class SampleGolden : public Cli, public testing::WithParamInterface<GoldenCase> { };

// Runs one command line on the sample fleet and holds the status, the error output and the printed
// text together: a run that prints the right text but also complains fails.
TEST_P(SampleGolden, ShowsWhatTheGoldenFileHolds)
{
    const GoldenCase& c = GetParam();
    const auto fleet = samples::sampleFleet();
    writeFleet(fleet);
    std::vector<std::string> args = c.args;
    // Only `show` is given the files; `fields` and `--help` run without any. front() needs at
    // least one argument, so a case with an empty list must not be added here.
    if (args.front() == "show") {
        args.push_back("--");
        for (const std::string& name : fileNames(fleet))
            args.push_back(name);
    }
    const Result r = cli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    expectGolden(c.golden, r.out);
    // Only outputs meant for reading are held to 80 columns. The CSV and JSON forms keep a record
    // whole, however long its line gets.
    if (c.forPeople) {
        EXPECT_LE(widestLine(r.out), 80u) << r.out;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Outputs, SampleGolden, testing::Values(
    GoldenCase{"fleet.txt", {"show"}, true},
    GoldenCase{"fleet.csv", {"show", "--csv"}},
    GoldenCase{"fleet.json", {"show", "--json"}},
    GoldenCase{"fleet.jsonl", {"show", "--jsonl"}},
    GoldenCase{"fields.txt", {"fields"}, true},
    GoldenCase{"settable.txt", {"fields", "--settable"}},
    GoldenCase{"help.txt", {"--help"}, true}),
    [](const testing::TestParamInfo<GoldenCase>& test) {
        // GoogleTest accepts only letters, digits and underscores in a parameter's name and stops
        // the program on others, so "fleet.csv" becomes "fleet_csv".
        std::string name = test.param.golden;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });
// clang-format on

#ifndef _WIN32
// A fleet whose names attack what reads the output: terminal escapes and
// links, formula starts for a spreadsheet, quotes and backslashes, every
// kind of line break, bidirectional overrides, bytes that are no UTF-8; and
// files that are missing or cut short. Every argument keeps its place.
std::vector<samples::Sample> hostileFleet()
{
    // Makes a sample from the default plan with only the aircraft's name and its capacity changed.
    // A name longer than 24 bytes has to bring its own capacity, as the one of 30 characters below
    // does.
    auto named = [](std::string fileName, std::string name, int capacity = 24) {
        samples::SamplePlan plan;
        plan.name = std::move(name);
        plan.capacity = capacity;
        return samples::Sample{std::move(fileName), plan};
    };
    // Some literals are split in two because a hex escape takes every hex digit that follows it:
    // "\x07Bell" would be read as the escape 7Be and then "ll". Keep the split wherever the next
    // letter is A to F in either case.
    return {
        named("=HYPERLINK(\"http:x\").AIR", "=cmd|' /C calc'!A0"),
        named("@SUM(1).AIR", "-2+3"),
        named("-x.AIR", "\x1B[2J\x07"
                        "Bell\x1B]8;;http:x\x07"),
        named("fleet, old.AIR", "Q\"B\\S\x01T\tD\x7F"
                                "C\x9D"
                                "E\xE9"),
        named("rtl\u202Eexe.AIR", "line\r\nbreak\x1F"
                                  "end"),
        named("sep\u2028x\u2029.AIR", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 30),
        named("\xFF\x1B]8;;x\x07.AIR", "+1"),
        // An encoded surrogate and a code point past Unicode's end are no UTF-8 either.
        named("\xED\xA0\x80\xF4\x90\x80\x80.AIR", "@"),
        named("-", "Dash"),
    };
}

class HostileGolden : public Cli, public testing::WithParamInterface<GoldenCase> { };

// Mixes readable, missing and shortened files in one call, so that the golden file shows how each
// is reported in its place and that one failure does not stop the files after it.
TEST_P(HostileGolden, ShowsWhatTheGoldenFileHolds)
{
    const GoldenCase& c = GetParam();
    const auto fleet = hostileFleet();
    writeFleet(fleet);
    Bytes cut = samples::buildAircraft({});
    // The default plan's flightBase is 257, so 637 bytes are kept. The name and the first flight
    // fields can still be read, while the later fields have no bytes behind them.
    cut.resize(257 + 380); // to the gear type's last byte: wing area and what follows lie past the end
    write("CUT.AIR", cut);
    // Five bytes end before the name's field begins at 9, so neither the name nor the flight model
    // can be found. This gives the second line of the expected error output.
    write("TINY.AIR", Bytes(cut.begin(), cut.begin() + 5));
    std::vector<std::string> args = c.args;
    args.push_back("--");
    for (const std::string& name : fileNames(fleet)) {
        // The missing file is put right after "-x.AIR", in the middle of the list, so that a
        // record left out or moved to the end would show in the golden file. Renaming that sample
        // would silently drop this case.
        args.push_back(name);
        if (name == "-x.AIR")
            args.push_back("GONE.AIR");
    }
    args.push_back("CUT.AIR");
    args.push_back("TINY.AIR");
    const Result r = cli(args);
    // One file that cannot be opened is enough for status 1, even though the others are shown.
    EXPECT_EQ(r.status, 1);
    // TINY.AIR is shown all the same.
    EXPECT_EQ(r.err, "vantorel4-cli: Cannot open \"GONE.AIR\": No such file or directory\n"
                     "vantorel4-cli: TINY.AIR: Neither the end of the aircraft's name nor its flight model was found in"
                     " \"TINY.AIR\"; it may not be an aircraft file\n");
    expectGolden(c.golden, r.out);
    if (c.forPeople) {
        EXPECT_LE(widestLine(r.out), 80u) << r.out;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Outputs, HostileGolden, testing::Values(
    GoldenCase{"hostile.txt", {"show"}, true},
    GoldenCase{"hostile.csv", {"show", "--csv"}},
    GoldenCase{"hostile.json", {"show", "--json"}},
    GoldenCase{"hostile.jsonl", {"show", "--jsonl"}}),
    [](const testing::TestParamInfo<GoldenCase>& test) {
        std::string name = test.param.golden;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });
// clang-format on
#endif

// Nothing in an output for people may act on a terminal or reorder its text.
TEST_F(Cli, OutputsForPeopleHoldNoControlOrBidirectionalCharacters)
{
    samples::SamplePlan plan;
    // The name holds an escape, a bell, a carriage return, a line feed, a tab, a delete and the
    // byte 9D, which stands for no character in Windows-1252. With its letters it stays within the
    // 24 bytes of the field.
    plan.name = "\x1B[2J\x07"
                "Bell\r\n\t\x7F"
                "C\x9D";
    write("fleet, old.AIR", samples::buildAircraft(plan));
    write("rtl\u202Eexe.AIR", samples::buildAircraft({}));
    // The `set` here is a dry run, so the file keeps the plan's name for the commands that follow.
    // Each command line includes a file with that name, which expectPlain looks for in the output.
    std::vector<std::vector<std::string>> commands = {{"show", "--", "fleet, old.AIR", "rtl\u202Eexe.AIR"},
                                                      {"diff", "--", "fleet, old.AIR", "rtl\u202Eexe.AIR"},
                                                      {"set", "--dry-run", "--", "fleet, old.AIR", "name=Hawk"}};
    // Only files that carry the plan's name belong here. The "rtl" file has the default name, so
    // its history would not contain the text that expectPlain demands.
    std::vector<std::string> named = {"fleet, old.AIR"}; // the plan's name
#ifndef _WIN32
    // The byte FF occurs in no UTF-8 text, so this name cannot be made on Windows, where pathOf
    // reads names as UTF-8.
    write("\xFF\x1B]8;;x\x07\u2028.AIR", samples::buildAircraft(plan));
    commands.push_back({"show", "--", "\xFF\x1B]8;;x\x07\u2028.AIR"});
    named.push_back("\xFF\x1B]8;;x\x07\u2028.AIR");
#endif
    const auto expectPlain = [](const std::vector<std::string>& args) {
        const Result r = cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        // The 9D byte is looked for as C2 9D, the UTF-8 form of U+009D, which is what it would
        // become if it were passed on as a control character. The line feed is not in the list,
        // since the output ends its own lines with it.
        for (const std::string_view bad : {"\x1B", "\x07", "\r", "\t", "\x7F", "\xC2\x9D", "\u202E", "\u2028"})
            EXPECT_EQ(r.out.find(bad), std::string::npos) << args[0] << ": " << r.out;
        // Makes sure that the name was really printed, with each control character replaced by
        // U+FFFD and the rest kept. Without this check an output that left the name out would
        // pass.
        EXPECT_NE(r.out.find("\uFFFD[2J\uFFFDBell"), std::string::npos) << args[0] << ": " << r.out;
    };
    for (const auto& args : commands)
        expectPlain(args);
    // The history keeps the name's shown text from before a change, and
    // undo and redo tell it again.
    for (const std::string& name : named) {
        // The change must succeed first, since it is what gives the history an entry holding the
        // old name.
        ASSERT_EQ(cli({"set", "--", name, "name=Hawk"}).status, 0);
        // The order matters: `redo` has something to do only after `undo`. Each of the three must
        // print the old name's text, as expectPlain requires.
        for (const char* command : {"history", "undo", "redo"})
            expectPlain({command, "--", name});
    }
#ifndef _WIN32
    const Result missing = cli({"show", "\xFF\x1B[2J\u202E.AIR"});
    // The core's message shows the name's escape and override as escapes.
    EXPECT_EQ(missing.err, "vantorel4-cli: Cannot open \"\uFFFD\\x1B[2J\\u202E.AIR\": No such file or directory\n");
#endif
}

// Every control character reaches JSON escaped, so that the string reads
// back as the file holds it.
TEST_F(Cli, JsonEscapesEveryControlCharacter)
{
    std::string controls;
    for (int c = 1; c < 0x20; ++c)
        controls += static_cast<char>(c);
    // With the 31 characters from 01 to 1F these make 33, so the loop below writes one file with
    // 24 of them and a second with the other 9. Zero is left out, as zeros pad the name's field.
    controls += "\x7F\x9D";
    // The name shows at most 24 bytes: the characters go into two files.
    for (std::size_t first = 0; first < controls.size(); first += 24) {
        samples::SamplePlan plan;
        plan.name = controls.substr(first, 24);
        std::string escaped;
        for (char c : plan.name) {
            char escape[8];
            // The cast keeps 9D from being extended with its sign where char is signed; it would
            // print as ffffff9d instead of 009d. Six characters and the closing zero fit the eight
            // bytes.
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
            escaped += c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : escape;
        }
        write("C.AIR", samples::buildAircraft(plan));
        const std::string out = cli({"show", "--json", "C.AIR"}).out;
        EXPECT_NE(out.find("\"name\": {\"shown\": \"" + escaped + "\""), std::string::npos) << out;
    }
}

// A name that holds a line break is one record of the CSV, not two.
TEST_F(Cli, CsvKeepsEachFileOnOneLine)
{
    samples::SamplePlan plan;
    plan.name = "two\nlines\r";
    write("L.AIR", samples::buildAircraft(plan));
    const auto lines = linesOf(cli({"show", "--csv", "L.AIR"}).out);
    // The header and one record. A line feed passed on from the name would make a third line; a
    // carriage return would not, as linesOf does not split there, so the next check looks for its
    // replacement.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find(",two\uFFFDlines\uFFFD,"), std::string::npos) << lines[1];
}

// A cell that a spreadsheet would run as a formula starts with an
// apostrophe, whatever its first character tells the spreadsheet; a number
// with a sign, or a tab past the first character, is left as it is.
struct CsvCell {
    // Names the test too, so it may hold only letters, digits and underscores.
    const char* what;
    const char* name; // the aircraft's
    const char* cell; // its cells in the CSV
};

void PrintTo(const CsvCell& c, std::ostream* os) { *os << c.what; }

class CsvFormulas : public Cli, public testing::WithParamInterface<CsvCell> { };

// Checks the aircraft's name as it appears in the CSV for one kind of first character. The name is
// found twice in the record, since its shown text and its value are columns of their own.
TEST_P(CsvFormulas, StartWithAnApostrophe)
{
    samples::SamplePlan plan;
    plan.name = GetParam().name;
    write("F.AIR", samples::buildAircraft(plan));
    const auto lines = linesOf(cli({"show", "--csv", "F.AIR"}).out);
    ASSERT_EQ(lines.size(), 2u);
    // The name's shown text, then its value.
    const std::string cell = GetParam().cell;
    // The commas on both sides make the match cover whole cells. For "=1+1" it looks for
    // ,'=1+1,'=1+1, and so a cell without the apostrophe in either column fails.
    EXPECT_NE(lines[1].find("," + cell + "," + cell + ","), std::string::npos) << lines[1];
}

// A leading tab or carriage return is expected to give both the apostrophe and the U+FFFD in its
// place: replacing the character does not spare the cell the mark. "-12.5" is a whole number and
// stays bare, while "-2+3" only starts like one.
INSTANTIATE_TEST_SUITE_P(Cells, CsvFormulas,
                         testing::Values(CsvCell{"ATab", "\tcmd", "'\uFFFDcmd"},
                                         CsvCell{"ACarriageReturn", "\r=1+1", "'\uFFFD=1+1"},
                                         CsvCell{"AnEqualsSign", "=1+1", "'=1+1"},
                                         CsvCell{"AMinusThatIsNoNumber", "-2+3", "'-2+3"},
                                         CsvCell{"ANumberWithASign", "-12.5", "-12.5"},
                                         CsvCell{"ATabPastTheFirstCharacter", "cmd\t1", "cmd\uFFFD1"}),
                         [](const auto& test) { return std::string(test.param.what); });

// The name field may hold more bytes than the 24 its display shows.
TEST_F(Cli, ShowsTheNamesFirst24BytesOfALongerField)
{
    samples::SamplePlan plan;
    plan.capacity = 30;
    // Thirty characters, the full capacity. Shown text and value stop at X, the 24th, while the
    // stored list goes on to all 30 bytes: 65 to 90 for the letters and 48 to 51 for the digits 0
    // to 3.
    plan.name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    write("W.AIR", samples::buildAircraft(plan));
    const std::string out = cli({"show", "--json", "W.AIR"}).out;
    EXPECT_NE(out.find("\"capacity\": 30,"), std::string::npos) << out;
    EXPECT_NE(out.find("\"name\": {\"shown\": \"ABCDEFGHIJKLMNOPQRSTUVWX\", \"value\": \"ABCDEFGHIJKLMNOPQRSTUVWX\","
                       " \"stored\": [65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84,"
                       " 85, 86, 87, 88, 89, 90, 48, 49, 50, 51]}"),
              std::string::npos)
        << out;
}

// A name's value is the name alone, however its field is padded: with
// zeros as shipped, with blanks as a write leaves it, or both.
TEST_F(Cli, ANamesValueLeavesOutItsPadding)
{
    // The first two cases are the same name, padded with zeros and with blanks to 24 bytes; the
    // diff at the end relies on their being first and second. Only blanks at the end are dropped
    // from the value: leading blanks and double blanks inside a name belong to it.
    const std::pair<std::string, std::string> cases[] = {
        {"Hawk", "Hawk"},
        {"Hawk" + std::string(20, ' '), "Hawk"},
        {"Hawk   ", "Hawk"},
        {"Two  Words  ", "Two  Words"},
        {"  Indented", "  Indented"},
        {std::string(24, ' '), ""},
    };
    std::vector<std::string> names;
    for (const auto& [stored, value] : cases) {
        samples::SamplePlan plan;
        plan.name = stored;
        // The number is the count of files so far, so the cases become N0.AIR, N1.AIR and so on,
        // and names[i] is the file of case i.
        const std::string name = "N" + std::to_string(names.size()) + ".AIR";
        write(name, samples::buildAircraft(plan));
        names.push_back(name);
        const std::string json = cli({"show", "--jsonl", name}).out;
        // The shown text keeps the trailing blanks that are stored, while the value does not:
        // "Hawk" with 20 blanks is shown at its full 24 characters and has the value "Hawk".
        EXPECT_NE(json.find("\"name\": {\"shown\": \"" + stored + "\", \"value\": \"" + value + "\","),
                  std::string::npos)
            << json;
        const auto csv = linesOf(cli({"show", "--csv", name}).out);
        ASSERT_EQ(csv.size(), 2u);
        EXPECT_NE(csv[1].find("," + value + ","), std::string::npos) << csv[1];
    }
    // The same name in fields padded either way is no difference.
    const Result same = cli({"diff", names[0], names[1]});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out, "");
}

// Scripts match the objects to their arguments by position.
TEST_F(Cli, AnUnreadableFileKeepsItsPlace)
{
    write("A.AIR", samples::buildAircraft({}));
    for (const char* form : {"--json", "--jsonl", "--csv"}) {
        // The missing file is named twice, around a readable one, so a program that skipped
        // failures or joined equal names would break the order checked below. Each mention brings
        // an error line of its own.
        const Result r = cli({"show", form, "GONE.AIR", "A.AIR", "GONE.AIR"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(linesOf(r.err).size(), 2u) << r.err;
        const std::size_t first = r.out.find("GONE.AIR");
        // "GONE.AIR" ends in "E.AIR", so this search cannot hit the missing file's name by
        // mistake.
        const std::size_t second = r.out.find("A.AIR");
        const std::size_t third = r.out.rfind("GONE.AIR");
        EXPECT_LT(first, second) << r.out;
        EXPECT_LT(second, third) << r.out;
    }
    const std::string json = cli({"show", "--json", "GONE.AIR"}).out;
    // rfind with position 0 can match only at the start, so comparing it with 0 asks whether the
    // text begins this way, without fixing the system's own wording of the error that follows.
    EXPECT_EQ(json.rfind("[\n  {\n    \"file\": \"GONE.AIR\",\n    \"error\": \"Cannot open \\\"GONE.AIR\\\": ", 0), 0u)
        << json;
    // The last eight characters: the quote that ends the error text, a line break, the indented
    // brace, a line break, the bracket and a line break. An unreadable file must still leave a
    // complete JSON array.
    EXPECT_EQ(json.substr(json.size() - 8), "\"\n  }\n]\n");
    EXPECT_FALSE(std::filesystem::exists("GONE.AIR"));
    // The column for row names is eight wide here: "error" is followed by three blanks, and the
    // heading line starts with eight.
    EXPECT_EQ(cli({"show", "GONE.AIR"}).out.rfind("        GONE.AIR\nerror   Cannot open \"GONE.AIR\": ", 0), 0u);
}

#ifdef __linux__
// show, diff and a dry run open the files for reading only: a program that
// watches the folder (a backup or sync tool) sees no file written.
TEST_F(Cli, ReadingCommandsRaiseNoWriteEvents)
{
    write("A.AIR", samples::buildAircraft({}));
    write("B.AIR", samples::buildAircraft({}));
    // Non-blocking, so that reading an empty queue returns at once with an error; otherwise the
    // loop in `events` would wait forever after the last event.
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    // The watch starts after both files are written, so their own events are not in it.
    // IN_CLOSE_WRITE is raised when a file that was open for writing is closed, even if nothing
    // was written, so it also catches a command that only opens one that way.
    ASSERT_GE(inotify_add_watch(watch, ".", IN_CLOSE_WRITE | IN_CLOSE_NOWRITE), 0);
    // Empties the queue and joins the masks of all events in it. Each call therefore tells only
    // what happened since the call before, which is how the events are matched to one command at a
    // time.
    auto events = [&] {
        std::uint32_t mask = 0;
        // The records are read in place, so the buffer needs their alignment. They vary in length:
        // each is a header followed by `len` bytes of file name, which is why the step adds both.
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + n;
                 p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
                mask |= reinterpret_cast<inotify_event*>(p)->mask;
        return mask;
    };
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"show", "A.AIR"}, {"diff", "A.AIR", "B.AIR"}, {"set", "--dry-run", "A.AIR", "wingArea=200"}}) {
        EXPECT_EQ(cli(args).status, 0) << args[0];
        const std::uint32_t seen = events();
        // Shows that the command did open a file in the folder; without it, the next check would
        // also pass if the watch saw nothing at all.
        EXPECT_TRUE(seen & IN_CLOSE_NOWRITE) << args[0];
        EXPECT_FALSE(seen & IN_CLOSE_WRITE) << args[0];
    }
    // The write itself is seen: the watch works.
    EXPECT_EQ(cli({"set", "A.AIR", "wingArea=200"}).status, 0);
    EXPECT_TRUE(events() & IN_CLOSE_WRITE);
    ::close(watch);
}
#endif

// --- set ---

// A sample trainer with these changes to its plan, and its bytes.
using PlanChange = std::function<void(samples::SamplePlan&)>;

// The starting point of most tests below, and also their expected result. The plan's seed stays
// the same, so two calls differ only in what `change` does, and whole files can be compared byte
// for byte. An empty function leaves the plan as it is.
Bytes trainer(const PlanChange& change = {})
{
    samples::SamplePlan plan{.horsepower = samples::HorsepowerKind::sim5n};
    if (change)
        change(plan);
    return samples::buildAircraft(plan);
}

// The name as a write leaves it: padded with blanks to the capacity.
std::string padded(const std::string& name) { return name + std::string(24 - name.size(), ' '); }

// One call of `set` on K.AIR and what must come of it. The cases are filled by position, so the
// order of the members matters and new ones go at the end.
struct SetCase {
    std::string what;
    // May hold options as well as assignments, as the cases with --as-typed do.
    std::vector<std::string> assignments;
    PlanChange after; // how the file is then planned; unset: unchanged
    // 0 when written, 1 when refused, 2 when the command line is not understood.
    int status = 0;
    // Left empty, it skips the check of the error line. A case refused for several fields at once
    // needs that, because the check allows exactly one line.
    std::string refused = {}; // the field the error line names
    // Changes to the plan of the original file, needed where the default already has the value to
    // be set: gearType=FIX proves nothing on a file with fixed gear, so those cases start from
    // 256.
    PlanChange before = {};
    std::size_t cutTo = 0; // the file's length, when cut short
    std::string says = {}; // a part of the error line
};

void PrintTo(const SetCase& c, std::ostream* os) { *os << c.what; }

class Set : public Cli, public testing::WithParamInterface<SetCase> { };

// Builds the expected file from a changed plan, not from what the program reports, and compares
// every byte. A field written to a wrong place, or a second field left unwritten, therefore fails
// even when the status is 0.
TEST_P(Set, WritesWhatThePagesWouldOrNothing)
{
    const SetCase& c = GetParam();
    Bytes original = trainer(c.before);
    if (c.cutTo != 0)
        original.resize(c.cutTo);
    write("K.AIR", original);
    // There is no "--" here, so that the options among a case's assignments are still read as
    // options.
    std::vector<std::string> args = {"set", "K.AIR"};
    args.insert(args.end(), c.assignments.begin(), c.assignments.end());

    const Result r = cli(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, "");
    // Without an `after` the file must come out exactly as it went in. All refusals rest on this,
    // including those where an earlier assignment was fine by itself.
    Bytes expected = original;
    if (c.after) {
        // The changes of `before` are made again first, since this plan starts from the default
        // and not from the original file.
        expected = trainer([&](samples::SamplePlan& plan) {
            if (c.before)
                c.before(plan);
            c.after(plan);
        });
    }
    // Both files are cut to the same length. Cut to 257 + 2843 = 3100 bytes, jetFuelConsumption
    // still fits and is written; one byte less, in the case pastTheEndOfAFileCutShort, and it is
    // refused along with the engine count.
    if (c.cutTo != 0)
        expected.resize(c.cutTo);
    EXPECT_TRUE(sameBytes(read("K.AIR"), expected));
    if (c.status == 0) {
        EXPECT_EQ(r.err, "");
    } else if (!c.refused.empty()) {
        ASSERT_EQ(linesOf(r.err).size(), 1u) << r.err;
        EXPECT_EQ(r.err.rfind("vantorel4-cli: K.AIR: " + c.refused + ": ", 0), 0u) << r.err;
    }
    // An empty `says` is found at position 0 of any text, so cases that leave it out pass this
    // line.
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
}

// A short form for the cases below: colour(7) is 7 - 4096 = -4089 as stored.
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
    SetCase{"flapsDragAsTypedUpToTheFirstOddCharacter", {"--as-typed", "flapsDrag=12abc"},
            [](auto& p) { p.values["flapsDrag"] = 12; }},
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
    SetCase{"yawRateEmptyAsTypedIsZero", {"yawRate=", "--as-typed"}, [](auto& p) { p.values["yawRate"] = 0; }},
    SetCase{"fieldNamesInAnyCase", {"WINGAREA=200", "gearTYPE=ret"},
            [](auto& p) { p.values["wingArea"] = 200; p.values["gearType"] = 256; }},
    SetCase{"gearTypeFixInLowerCase", {"gearType=fix"}, [](auto& p) { p.values["gearType"] = 0; }, 0, {},
            [](auto& p) { p.values["gearType"] = 256; }},
    SetCase{"aSignAndAnExponentAreWholeNumbers", {"pitchRate=+1.5e1", "rollRate=-.5D1"},
            [](auto& p) { p.values["pitchRate"] = 15; p.values["rollRate"] = -5; }},
    SetCase{"jetFuelConsumptionEndingOnTheLastByte", {"jetFuelConsumption=1"},
            [](auto& p) { p.values["jetFuelConsumption"] = 512; }, 0, {}, {}, 257 + 2843},
    SetCase{"jetThrustDividedByItsScale", {"jetThrust=3500"}, [](auto& p) { p.values["jetThrust"] = 256; }},
    SetCase{"jetFuelConsumptionTimes512", {"jetFuelConsumption=1.5"}, [](auto& p) { p.values["jetFuelConsumption"] = 768; }},
    SetCase{"horsepowerWhereTheVersionTextSays", {"horsepower=200"}, [](auto& p) { p.values["horsepower"] = 200; }},
    SetCase{"colourSlotA", {"colourSlotA=7"}, [](auto& p) { p.colourSlots[0] = colour(7); }},
    SetCase{"colourSlotK", {"colourSlotK=13"}, [](auto& p) { p.colourSlots[10] = colour(13); }},
    SetCase{"nameThenBlanks", {"name=Hawk"}, [](auto& p) { p.name = padded("Hawk"); }},
    SetCase{"nameInWindows1252", {"name=Caf\xC3\xA9"}, [](auto& p) { p.name = padded("Caf\xE9"); }},
    SetCase{"nameComposedAsTheEditorComposesIt", {"name=Cafe\u0301"}, [](auto& p) { p.name = padded("Caf\xE9"); }},
    SetCase{"nameEmptyIsAllBlanks", {"name="}, [](auto& p) { p.name = padded(""); }},
    SetCase{"nameOfTheWholeCapacity", {"name=ABCDEFGHIJKLMNOPQRSTUVWX"}, [](auto& p) { p.name = "ABCDEFGHIJKLMNOPQRSTUVWX"; }},
    SetCase{"severalAtOnce", {"engineCount=2", "name=Hawk", "colourSlotC=0"},
            [](auto& p) { p.values["engineCount"] = 2; p.values["clearedWithEngines1"] = 0; p.values["clearedWithEngines2"] = 0;
                          // The four letters and 20 blanks fill all 24 bytes, so nothing of the
                          // longer old name is left behind. Chart colour 0 is stored as -4096, not
                          // as 0.
                          p.name = padded("Hawk"); p.colourSlots[2] = colour(0); }},
    SetCase{"overflow", {"wingArea=40000"}, {}, 1, "wingArea"},
    SetCase{"fuelOverflowsByItsHalf", {"mainFuel=65535"}, {}, 1, "mainFuel"},
    SetCase{"overflowAfterItsScale", {"jetFuelConsumption=64"}, {}, 1, "jetFuelConsumption"},
    SetCase{"unknownFieldWithTheNearestNames", {"wingSpan=30"}, {}, 1, "wingSpan", {}, 0, "did you mean wingArea?"},
    SetCase{"unknownFieldHeldByOthers", {"fuel=3"}, {}, 1, "fuel", {}, 0, "did you mean mainFuel, auxFuel or jetFuelConsumption?"},
    SetCase{"unknownFieldNearNothing", {"xyz=3"}, {}, 1, "xyz", {}, 0,
            "there is no such field (vantorel4-cli fields lists them)"},
    SetCase{"trailingCharacters", {"flapsDrag=12abc"}, {}, 1, "flapsDrag", {}, 0,
            "\"12abc\" is not a number as a whole: the page's entry would read it as 12 (--as-typed writes that)"},
    SetCase{"aDecimalComma", {"overspeedMach=0,8"}, {}, 1, "overspeedMach", {}, 0, "would read it as 0 "},
    SetCase{"aLetterForADigit", {"wingArea=l60"}, {}, 1, "wingArea", {}, 0, "would read it as 0 "},
    SetCase{"aWord", {"engineCount=two"}, {}, 1, "engineCount", {}, 0, "would read it as 0 "},
    SetCase{"anEmptyText", {"yawRate="}, {}, 1, "yawRate", {}, 0, "\"\" is not a number as a whole"},
    SetCase{"anExponentWithoutDigits", {"rollRate=1e"}, {}, 1, "rollRate", {}, 0, "would read it as 1 "},
    SetCase{"aSignAlone", {"rollRate=-"}, {}, 1, "rollRate"},
    SetCase{"strictRefusalsAreTakenTogether", {"overspeedMach=0,8", "wingArea=l60", "engineCount=two"}, {}, 1},
    SetCase{"fieldWrittenOnlyWithAnother", {"clearedWithEngines1=0"}, {}, 1, "clearedWithEngines1"},
    SetCase{"gearTypeOfNoButton", {"gearType=5"}, {}, 1, "gearType"},
    SetCase{"gearTypeOfNoButtonAsTyped", {"--as-typed", "gearType=256.0"}, {}, 1, "gearType"},
    SetCase{"nameTooLong", {"name=ABCDEFGHIJKLMNOPQRSTUVWXY"}, {}, 1, "name"},
    SetCase{"nameOfACharacterWindows1252Lacks", {"name=Jet \u65E5"}, {}, 1, "name", {}, 0, "U+65E5"},
    SetCase{"nameWithAControlCharacter", {"name=Jet\tTwo"}, {}, 1, "name", {}, 0, "U+0009"},
    SetCase{"oneRefusedOfSeveralWritesNone", {"engineCount=2", "wingArea=40000", "name=Hawk"}, {}, 1, "wingArea"},
    SetCase{"pastTheEndOfAFileCutShort", {"engineCount=2", "jetFuelConsumption=1"}, {}, 1, "jetFuelConsumption",
            {}, 257 + 2842},
    SetCase{"noAssignment", {}, {}, 2},
    SetCase{"noEqualsSign", {"engineCount"}, {}, 2},
    SetCase{"aFieldTwice", {"engineCount=2", "engineCount=3"}, {}, 2},
    SetCase{"aFieldTwiceInAnotherCase", {"engineCount=2", "ENGINECOUNT=3"}, {}, 2}),
    [](const testing::TestParamInfo<SetCase>& test) { return test.param.what; });
// clang-format on

TEST_F(Cli, SetNeverCreatesAMissingFile)
{
    const Result r = cli({"set", "GONE.AIR", "engineCount=2"});
    EXPECT_EQ(r.status, 1);
    // The missing file is reported with the field that was to be set, in the same form as a
    // refused value.
    EXPECT_EQ(r.err.rfind("vantorel4-cli: GONE.AIR: engineCount: ", 0), 0u) << r.err;
    EXPECT_FALSE(std::filesystem::exists("GONE.AIR"));
}

#ifndef _WIN32
// A link that leads out of its folder may write where its user does not
// look: `set` refuses it, naming where it leads, unless forced. Each case
// makes the folders hangar/ and pack/, the aircraft at `file`, and `links`
// (a name and what it leads to; from the test's folder when it starts with
// a slash), then sets `given`.
struct LinkCase {
    std::string what;
    // The real file, from the test's folder. It is what the test reads afterwards, whatever link
    // the command was given.
    std::string file;
    // Made in this order. A relative target is looked up from the folder that holds the link, not
    // from the working directory: pack/K.AIR with the target ../K.AIR leads to K.AIR in the test's
    // folder.
    std::vector<std::pair<std::string, std::string>> links;
    std::string given;
    bool force = false;
    std::string leadsTo = {}; // the file a refusal names; none: written
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.what; }

class SetThroughALink : public Cli, public testing::WithParamInterface<LinkCase> { };

// What counts is where the chain of links ends. A link from pack/ through hangar/ back to
// pack/REAL.AIR is written, while one that passes a second link in pack/ and ends in hangar/ is
// refused. A folder that is itself a link does not count against the file in it.
TEST_P(SetThroughALink, IsRefusedOutOfItsFolderUnlessForced)
{
    namespace fs = std::filesystem;
    const LinkCase& c = GetParam();
    fs::create_directory("hangar");
    fs::create_directory("pack");
    write(c.file, trainer());
    // A target that starts with a slash gets the test's folder put before it, since the real full
    // path is known only while the test runs: "/hangar/K.AIR" becomes that folder's hangar/K.AIR.
    for (const auto& [name, target] : c.links)
        fs::create_symlink(target.starts_with('/') ? fs::current_path().string() + target : target, name);
    std::vector<std::string> args = {"set"};
    if (c.force)
        args.push_back("--force");
    args.insert(args.end(), {c.given, "dryWeight=7777"});

    const Result r = cli(args);

    EXPECT_EQ(r.out, "");
    if (c.leadsTo.empty()) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(sameBytes(read(c.file), trainer([](auto& p) { p.values["dryWeight"] = 7777; })));
    } else {
        EXPECT_EQ(r.status, 1);
        ASSERT_EQ(linesOf(r.err).size(), 1u) << r.err;
        // The message names the target with every link resolved. The folder for temporary files
        // may itself be reached through a link on some systems, so the expected path has to be
        // resolved in the same way.
        const std::string target = fs::canonical(c.leadsTo).string();
        EXPECT_EQ(r.err, "vantorel4-cli: " + c.given + ": \"" + c.given + "\" is a link to \"" + target
                             + "\", outside its folder, so nothing was written (--force writes it all the same)\n");
        EXPECT_TRUE(sameBytes(read(c.file), trainer()));
    }
    // Writing through a link must change the file it leads to and leave the link in place. Putting
    // a new file under the given name would turn the link into a plain file, which is what this
    // catches.
    for (const auto& link : c.links)
        EXPECT_TRUE(fs::is_symlink(link.first)) << link.first << " is no longer a link";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, SetThroughALink, testing::Values(
    LinkCase{"intoAFolderBelow", "hangar/K.AIR", {{"K.AIR", "hangar/K.AIR"}}, "K.AIR", false, "hangar/K.AIR"},
    LinkCase{"intoTheFolderAbove", "K.AIR", {{"pack/K.AIR", "../K.AIR"}}, "pack/K.AIR", false, "K.AIR"},
    LinkCase{"byAFullNameIntoAnotherFolder", "hangar/K.AIR", {{"pack/K.AIR", "/hangar/K.AIR"}}, "pack/K.AIR", false,
             "hangar/K.AIR"},
    LinkCase{"throughALinkInItsFolder", "hangar/K.AIR", {{"pack/L.AIR", "../hangar/K.AIR"}, {"pack/K.AIR", "L.AIR"}},
             "pack/K.AIR", false, "hangar/K.AIR"},
    LinkCase{"forced", "hangar/K.AIR", {{"K.AIR", "hangar/K.AIR"}}, "K.AIR", true},
    LinkCase{"withinItsFolder", "pack/REAL.AIR", {{"pack/K.AIR", "REAL.AIR"}}, "pack/K.AIR"},
    LinkCase{"outAndBackIntoItsFolder", "pack/REAL.AIR", {{"hangar/L.AIR", "../pack/REAL.AIR"}, {"pack/K.AIR", "../hangar/L.AIR"}},
             "pack/K.AIR"},
    LinkCase{"inALinkedFolder", "hangar/K.AIR", {{"linked", "hangar"}}, "linked/K.AIR"}),
    [](const testing::TestParamInfo<LinkCase>& test) { return test.param.what; });
// clang-format on
#endif

// Positions from the trainer's plan: flightBase 257, the name at 9 to 32.
TEST_F(Cli, DryRunTellsEachPlaceThatWouldChangeAndWritesNothing)
{
    const Bytes original = trainer();
    write("K.AIR", original);
    const Result r = cli({"set", "--dry-run", "K.AIR", "engineCount=3", "name=Hawk", "wingArea=160"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The bytes are shown lowest first, so 3 reads 03 00. The two cleared fields tell stored
    // numbers, having no shown text here. The old name is 15 characters and 9 zeros, the new one 4
    // letters and 20 blanks. wingArea is missing from the list because the trainer already has
    // 160.
    EXPECT_EQ(r.out, "K.AIR: engineCount at 461: 01 00 -> 03 00, shown \" 1\" -> \" 3\"\n"
                     "K.AIR: clearedWithEngines1 at 867: 01 00 -> 00 00, stored 1 -> 0\n"
                     "K.AIR: clearedWithEngines2 at 873: 03 00 -> 00 00, stored 3 -> 0\n"
                     "K.AIR: name at 9: 4B 65 73 74 72 65 6C 20 54 72 61 69 6E 65 72 00 00 00 00 00 00 00 00 00"
                     " -> 48 61 77 6B 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20,"
                     " shown \"Kestrel Trainer\" -> \"Hawk                    \"\n");
    EXPECT_TRUE(sameBytes(read("K.AIR"), original));
    EXPECT_EQ(cli({"set", "--dry-run", "K.AIR", "wingArea=160"}).out, "K.AIR: nothing would change\n");
}

// A negative value is previewed as the page would show it; the fields
// written with another follow it, in the order they are planned.
TEST_F(Cli, DryRunPreviewsNegativesAndCompanionFieldsInOrder)
{
    write("K.AIR", trainer());
    const Result r = cli({"set", "--dry-run", "K.AIR", "fuselageDrag=-120", "overspeedMach=.5"});
    EXPECT_EQ(r.status, 0) << r.err;
    // 270 is 010E in hex and is listed as 0E 01; -120 in 16 bits is FF88, listed as 88 FF. A Mach
    // number of .5 is stored as 10240, or 2800 in hex, and its second field as 42500, or A604, so
    // the four bytes read 04 A6 00 00.
    EXPECT_EQ(r.out, "K.AIR: fuselageDrag at 583: 0E 01 -> 88 FF, shown \" 270\" -> \"-120\"\n"
                     "K.AIR: overspeedMach at 547: 33 13 00 00 -> 00 28 00 00, shown \" .239990234375\" -> \" .5\"\n"
                     "K.AIR: overspeedMachB at 677: B0 4F 00 00 -> 04 A6 00 00, stored 20400 -> 42500\n");
}

TEST_F(Cli, DryRunRefusesAsTheWriteWould)
{
    write("K.AIR", trainer());
    const Result r = cli({"set", "--dry-run", "K.AIR", "engineCount=3", "wingArea=40000"});
    EXPECT_EQ(r.status, 1);
    // The engine count alone would be accepted, yet it is not listed: one refused assignment
    // leaves the whole preview empty, just as it keeps the write from changing anything.
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(sameBytes(read("K.AIR"), trainer()));
}

// A dry run takes every step of the write but the writing: each file is
// given to `set --dry-run` and then to `set`, with the same options. Each
// case makes its files and gives the name to set.
struct DryRunCase {
    std::string what;
    // Called from within the test, when the working directory is already the test's folder. The
    // files cannot be made while the table of cases is built, because no such folder exists at
    // that time.
    std::function<std::string()> make;
    std::vector<std::string> options;
    // Differs from the trainer's own 160, so that a successful write changes the file, as the test
    // demands.
    std::string assignment = "wingArea=200";
    bool sameWords = true; // the dry run's refusal reads as the write's
};

void PrintTo(const DryRunCase& c, std::ostream* os) { *os << c.what; }

class DryRun : public Cli, public testing::WithParamInterface<DryRunCase> { };

// Compares the two runs with each other. A case does not say which status it expects, so its name
// alone does not prove a refusal; what fails is a dry run that accepts what the write refuses, or
// the reverse.
TEST_P(DryRun, ChecksWhatTheWriteChecks)
{
    const DryRunCase& c = GetParam();
    const std::string name = c.make();
    const Bytes before = read(name);
    std::vector<std::string> args = {"set"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"--", name, c.assignment});
    std::vector<std::string> dryArgs = args;
    // Goes right after "set", ahead of the case's options and of the "--", behind which it would
    // no longer be read as an option.
    dryArgs.insert(dryArgs.begin() + 1, "--dry-run");

    // The dry run comes first, as it must meet the same file that the write will; the bytes are
    // compared in between to show that it left the file alone.
    const Result dry = cli(dryArgs);
    EXPECT_TRUE(sameBytes(read(name), before));
    const Result written = cli(args);

    EXPECT_EQ(dry.status, written.status) << dry.err << written.err;
    if (written.status == 0) {
        EXPECT_FALSE(sameBytes(read(name), before));
        // The part of the assignment before the equals sign is the field, so for "wingArea=200"
        // the output must begin with "K.AIR: wingArea at ".
        EXPECT_EQ(dry.out.rfind(name + ": " + c.assignment.substr(0, c.assignment.find('=')) + " at ", 0), 0u)
            << dry.out;
    } else {
        EXPECT_EQ(dry.out, "");
        ASSERT_EQ(linesOf(dry.err).size(), 1u) << dry.err;
        if (c.sameWords) {
            EXPECT_EQ(dry.err, written.err);
        }
    }
}

// Calls the sample writer directly, since the fixture's own `write` is protected and out of reach
// here. The file lands in the working directory.
std::string aTrainer()
{
    samples::writeAircraft("K.AIR", trainer());
    return "K.AIR";
}

// 3000 times the same letter. The two cases that use it ask the same question with and without
// --force.
std::string aTextFile()
{
    samples::writeAircraft("NOTES.AIR", Bytes(3000, 'a'));
    return "NOTES.AIR";
}

// clang-format off
const DryRunCase dryRunCases[] = {
    {"anAircraft", aTrainer, {}},
    {"aTextNotANumberAsAWhole", aTrainer, {}, "wingArea=12abc"},
    {"aTextAsTyped", aTrainer, {"--as-typed"}, "wingArea=12abc"},
    {"aValueThatDoesNotFit", aTrainer, {}, "wingArea=40000"},
    {"aFileThatMayBeNoAircraft", aTextFile, {}},
    {"aFileThatMayBeNoAircraftForced", aTextFile, {"--force"}},
#ifndef _WIN32
    {"aReadOnlyFile", [] {
         aTrainer();
         // This replaces the permissions as a whole, so no write bit is left. The case sets
         // sameWords to false: the two runs must agree on the status, but may word this refusal
         // differently.
         std::filesystem::permissions("K.AIR", std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
         return std::string("K.AIR");
     }, {}, "wingArea=200", false},
    {"aLinkOutOfItsFolder", [] {
         std::filesystem::create_directory("hangar");
         samples::writeAircraft("hangar/K.AIR", trainer());
         // The target is relative to the link's folder, which is the test's own. The link leads
         // down into hangar/, out of the folder it lies in.
         std::filesystem::create_symlink("hangar/K.AIR", "L.AIR");
         return std::string("L.AIR");
     }, {}},
    {"aLinkOutOfItsFolderForced", [] {
         std::filesystem::create_directory("hangar");
         samples::writeAircraft("hangar/K.AIR", trainer());
         // Reading L.AIR follows the link, so the test's comparisons before and after the write
         // look at hangar/K.AIR itself.
         std::filesystem::create_symlink("hangar/K.AIR", "L.AIR");
         return std::string("L.AIR");
     }, {"--force"}},
#endif
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, DryRun, testing::ValuesIn(dryRunCases),
                         [](const testing::TestParamInfo<DryRunCase>& test) { return test.param.what; });

// A lone "-" names a file (standard input is never read).
TEST_F(Cli, ADashAloneIsAFileName)
{
    write("-", trainer());
    const Result shown = cli({"show", "--json", "-"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("\"file\": \"-\""), std::string::npos) << shown.out;
    EXPECT_EQ(cli({"set", "-", "wingArea=200"}).status, 0);
    EXPECT_TRUE(sameBytes(read("-"), trainer([](auto& p) { p.values["wingArea"] = 200; })));
    // Both arguments name the same file, so nothing can differ; this only shows that `diff` takes
    // the dash as a name too.
    EXPECT_EQ(cli({"diff", "-", "-"}).status, 0);
}

// --- diff ---

TEST_F(Cli, DiffListsTheFieldsWhoseShownTextDiffers)
{
    write("A.AIR", trainer());
    write("B.AIR", trainer([](auto& p) {
              // Only this field is changed in the plan. The two fields that `set` clears along
              // with it keep their values here, which is why they have no row in the expected
              // table.
              p.values["engineCount"] = 2;
              p.name = "Hawk";
          }));
    const Result r = cli({"diff", "A.AIR", "B.AIR"});
    // Differences are a normal result with status 0, so a script has to look at the output to
    // learn whether there are any. Status 1 is for a file that cannot be read, as the last check
    // shows.
    EXPECT_EQ(r.status, 0) << r.err;
    // Each column is as wide as its longest text and three blanks: 11 + 3 = 14 for the row names,
    // where engineCount is the longest, and 15 + 3 = 18 for the first file.
    EXPECT_EQ(r.out, "              A.AIR             B.AIR\n"
                     "engineCount   1                 2\n"
                     "name          Kestrel Trainer   Hawk\n");
    const Result same = cli({"diff", "A.AIR", "A.AIR"});
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.out, "");
    EXPECT_EQ(cli({"diff", "A.AIR", "GONE.AIR"}).status, 1);
}

// Two files of long names: each wraps within its column, and no line of
// the table is wider than 80 columns, the longest row name among them.
struct LongNames {
    const char* what;
    std::string a, b;
};

void PrintTo(const LongNames& c, std::ostream* os) { *os << c.what; }

class DiffOfLongNames : public Cli, public testing::WithParamInterface<LongNames> { };

// Checks the table's width together with its content, since lines could also be kept short by
// cutting rows or names off.
TEST_P(DiffOfLongNames, KeepsEveryLineWithin80Columns)
{
    const LongNames& c = GetParam();
    write(c.a, trainer());
    write(c.b, trainer([](auto& p) {
              p.values["engineCount"] = 2; // and the two fields cleared with it
              // Any value other than the trainer's 1 would do. It brings the longest row name of
              // these three into the table, which leaves the least room for the two file columns.
              p.values["clearedWithEngines1"] = 7;
              p.name = "Pelican Twin Tourer Mk2";
          }));
    const Result r = cli({"diff", "--", c.a, c.b});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_LE(widestLine(r.out), 80u) << r.out;
    // The line break before and the blank after make sure that the row's name begins a line and is
    // complete, not broken up by the wrapping.
    for (const char* row : {"engineCount ", "clearedWithEngines1 ", "name "})
        EXPECT_NE(r.out.find(std::string("\n") + row), std::string::npos) << row << " in\n" << r.out;
    // The aircraft's name of 23 characters must stay on one line even though the file names above
    // it are wrapped.
    EXPECT_NE(r.out.find("Pelican Twin Tourer Mk2"), std::string::npos) << r.out;
}

// Two names of 74 characters cannot stand side by side in 80 columns. The first pair has no blank
// to break at, the second has, and the third sets a short name beside one of 104.
INSTANTIATE_TEST_SUITE_P(
    Names, DiffOfLongNames,
    testing::Values(LongNames{"WithoutBlanks", std::string(70, 'A') + ".AIR", std::string(70, 'B') + ".AIR"},
                    LongNames{"WithBlanks", "the trainer as it came, before anything was changed in it.AIR",
                              "the trainer after a whole afternoon of changes to its engines.AIR"},
                    LongNames{"OneShortOneLong", "K.AIR", std::string(100, 'L') + ".AIR"}),
    [](const auto& test) { return std::string(test.param.what); });

// --- fields, usage ---

struct Usage {
    // The whole command line after the program's name; an empty list is a case of its own and
    // gives status 2.
    std::vector<std::string> args;
    int status;
    // Left empty where only the status matters, as an empty text is found in any output.
    std::string out; // a part of what is printed
};

class Statuses : public Cli, public testing::WithParamInterface<Usage> { };

// The cases also settle what "--" does in `set`: assignments may stand before it with several
// files after it, or one file follows it and then the assignments. Two files followed by an
// assignment, or a file before it, give status 2. In `show`, a word behind it is a file's name
// even if it looks like an option.
TEST_P(Statuses, SayDoneRefusedOrNotUnderstood)
{
    // Every case finds K.AIR in place and GONE.AIR missing, so a status of 1 comes from the files
    // and a status of 2 from the command line.
    write("K.AIR", trainer());
    const Result r = cli(GetParam().args);
    EXPECT_EQ(r.status, GetParam().status) << r.err;
    EXPECT_NE(r.out.find(GetParam().out), std::string::npos) << r.out;
    // A command line that is not understood must point the user to the help; a refusal with status
    // 1 need not.
    if (r.status == 2) {
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Statuses,
                         testing::Values(Usage{{"--version"}, 0, "vantorel4-cli " VANTOREL4_VERSION "\n"},
                                         Usage{{"--help"}, 0, "Usage: vantorel4-cli"},
                                         Usage{{"set", "--help"}, 0, "Usage: vantorel4-cli"},
                                         Usage{{"show", "K.AIR"}, 0, "   K.AIR\n"},
                                         Usage{{"show", "--", "K.AIR"}, 0, "   K.AIR\n"},
                                         Usage{{"show", "GONE.AIR"}, 1, ""},
                                         Usage{{}, 2, ""},
                                         Usage{{"list"}, 2, ""},
                                         Usage{{"show"}, 2, ""},
                                         Usage{{"show", "--xml", "K.AIR"}, 2, ""},
                                         Usage{{"show", "--json", "--csv", "K.AIR"}, 2, ""},
                                         Usage{{"show", "--jsonl", "--json", "K.AIR"}, 2, ""},
                                         Usage{{"show", "--jsonl", "K.AIR"}, 0, "{\"file\": \"K.AIR\", \"capacity\": 24, "},
                                         Usage{{"show", "--", "--json"}, 1, ""},
                                         Usage{{"fields", "--settable"}, 0, "engineCount\nmainFuel\n"},
                                         Usage{{"fields", "--all"}, 2, ""},
                                         Usage{{"diff", "K.AIR"}, 2, ""},
                                         Usage{{"set", "engineCount=2", "--", "K.AIR", "K.AIR"}, 0, ""},
                                         Usage{{"set", "engineCount=2", "--"}, 2, ""},
                                         Usage{{"set", "K.AIR", "--", "engineCount=2"}, 2, ""},
                                         Usage{{"set", "--", "K.AIR", "K.AIR", "engineCount=2"}, 2, ""},
                                         Usage{{"undo", "--", "K.AIR", "GONE.AIR"}, 1, ""},
                                         Usage{{"revert", "--force"}, 2, ""},
                                         Usage{{"fields", "K.AIR"}, 2, ""}));
// clang-format on

} // namespace
