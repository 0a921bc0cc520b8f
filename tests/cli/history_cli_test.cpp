// vantorel4-cli's history commands, run in this process on files in a
// folder of the test's own: what `history` lists, undo, redo and revert with
// their exit statuses, `set` refusing a file that may be no aircraft, and
// `show` putting back a change cut short, whatever name it is given.

#include "cli_run.h"
#include "fingerprint.h"
#include "session.h"
#include "system_file.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace testfiles;

namespace {

using clitest::cli;
using clitest::Result;

bool mentions(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts line ends, not lines: a message with no final newline gives 0. The checks for 1 below
// therefore ask for exactly one message that is ended by a newline.
std::size_t lines(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// googletest builds a new fixture for each test, so each one starts from its own folder and an
// unedited K.AIR.
class HistoryCommands : public testing::Test {
protected:
    void SetUp() override { path = folder.write("K.AIR", before); }
    // Reads the file again on each call, so a result kept in a variable is a snapshot to compare
    // later states with.
    Bytes bytes() const { return samples::readWholeFile(path); }

    TempFolder folder;
    const Bytes before = samples::buildAircraft({});
    std::string path;
};

TEST_F(HistoryCommands, ListUndoRedoAndRevertWhatSetChanged)
{
    ASSERT_EQ(cli({"set", path, "engineCount=3"}).status, 0);
    const Bytes engines = bytes();
    ASSERT_EQ(cli({"set", path, "name=Osprey", "dryWeight=7777"}).status, 0);

    const Result listed = cli({"history", path});
    ASSERT_EQ(listed.status, 0) << listed.err;
    // Newest first, each field by its caption and its name for set, with its
    // shown text before and after; the name without the blanks that pad it.
    const auto name = listed.out.find("  New Name (name): \"Kestrel Trainer\" -> \"Osprey\"\n");
    const auto count = listed.out.find("  No. of Engines (max=4) (engineCount): \" 1\" -> \" 3\"\n");
    EXPECT_NE(name, std::string::npos) << listed.out;
    EXPECT_NE(count, std::string::npos) << listed.out;
    EXPECT_LT(name, count);
    EXPECT_TRUE(mentions(listed.out, "vantorel4-cli  change"));
    EXPECT_TRUE(mentions(listed.out, "  clearedWithEngines1: \"1\" -> \"0\"\n")) << listed.out;
    const Result json = cli({"history", "--json", path});
    EXPECT_EQ(json.status, 0);
    EXPECT_TRUE(mentions(json.out, "{\"field\": \"dryWeight\", \"before\": "));
    EXPECT_TRUE(mentions(json.out, "{\"field\": \"name\", \"before\": \"Kestrel Trainer\", \"after\": \"Osprey\"}"))
        << json.out;
    EXPECT_TRUE(mentions(json.out, "\"program\": \"vantorel4-cli\", \"step\": \"change\""));

    // An undo tells the rows as they lie in the file: the name first.
    const Result undone = cli({"undo", path});
    EXPECT_EQ(undone.status, 0) << undone.err;
    const auto undoneWeight = undone.out.find("undone Dry Weight (dryWeight): \" 7777\" -> \" 1500\"\n");
    EXPECT_NE(undoneWeight, std::string::npos) << undone.out;
    EXPECT_LT(undone.out.find("undone New Name (name): \"Osprey\" -> \"Kestrel Trainer\"\n"), undoneWeight)
        << undone.out;
    EXPECT_TRUE(sameBytes(bytes(), engines));
    EXPECT_EQ(cli({"undo", path}).status, 0);
    EXPECT_TRUE(sameBytes(bytes(), before));

    const Result nothing = cli({"undo", path});
    EXPECT_EQ(nothing.status, 1);
    EXPECT_EQ(lines(nothing.err), 1u) << nothing.err;
    EXPECT_TRUE(mentions(nothing.err, path));
    EXPECT_TRUE(mentions(nothing.err, "no change"));

    EXPECT_EQ(cli({"redo", path}).status, 0);
    EXPECT_TRUE(sameBytes(bytes(), engines));
    EXPECT_EQ(cli({"revert", path}).status, 0);
    EXPECT_TRUE(sameBytes(bytes(), before));
    EXPECT_TRUE(mentions(cli({"history", path}).out, "revert"));
}

// The listing is read a page of changes at a time: every change, newest
// first, across the pages; a damaged record ends it, after the changes
// newer than it (those undo can still take back), and is told.
TEST_F(HistoryCommands, ALongHistoryIsListedWholeNewestFirstUpToADamagedRecord)
{
    constexpr int changes = 150;
    for (int i = 0; i < changes; ++i)
        ASSERT_EQ(cli({"set", path, "dryWeight=" + std::to_string(2000 + i)}).status, 0);
    const auto listed = [&](std::vector<std::string> args) {
        args.push_back(path);
        const Result r = cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<int> weights;
        for (std::size_t at = 0; (at = r.out.find("(dryWeight)", at)) != std::string::npos; ++at)
            weights.push_back(std::stoi(r.out.substr(r.out.find("-> \" ", at) + 5)));
        for (std::size_t at = 0; (at = r.out.find("\"after\": \" ", at)) != std::string::npos; ++at)
            weights.push_back(std::stoi(r.out.substr(at + 11)));
        return std::pair{weights, r.err};
    };
    std::vector<int> newestFirst;
    for (int i = changes - 1; i >= 0; --i)
        newestFirst.push_back(2000 + i);
    for (const std::vector<std::string>& command : {std::vector<std::string>{"history"}, {"history", "--json"}}) {
        const auto [weights, err] = listed(command);
        EXPECT_EQ(weights, newestFirst) << command.back();
        EXPECT_TRUE(err.empty()) << err;
    }

    // The hundredth change's record, damaged.
    aircraft::Session session;
    session.open(path, aircraft::AircraftFile::Access::readOnly);
    const std::string history = session.history().fileName();
    const std::uint64_t damaged = session.changes().marks()[99].at;
    session.close();
    {
        std::fstream out(history, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(damaged + 30));
        out.put('\xA5');
    }
    const auto [weights, err] = listed({"history"});
    EXPECT_EQ(weights, std::vector<int>(newestFirst.begin(), newestFirst.begin() + 50));
    EXPECT_TRUE(mentions(err, "damaged")) << err;
}

// The whole of history --json: one object, its changes newest first, each on
// a line of its own, outside text escaped; an empty history's list is [].
// The text with each change's time ("when": "2027-01-01 21:32:37 UTC") as W,
// checked for its shape on the way.
std::string withoutTimes(const std::string& text)
{
    static constexpr std::string_view key = "\"when\": \"";
    static constexpr std::string_view shape = "dddd-dd-dd dd:dd:dd UTC\"";
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, from)) {
        out.append(text, from, at - from).append("\"when\": W");
        from = at + key.size();
        for (const char c : shape) {
            const bool fits
                = from < text.size() && (c == 'd' ? text[from] >= '0' && text[from] <= '9' : text[from] == c);
            if (!fits)
                return text; // not a time: left as it is, for the comparison to show
            ++from;
        }
    }
    return out.append(text, from);
}

TEST_F(HistoryCommands, HistoryAsJsonIsOneObjectOfItsChangesNewestFirst)
{
    std::string file;
    for (char c : path)
        file += c == '\\' ? std::string("\\\\") : std::string(1, c);
    const Result empty = cli({"history", "--json", path});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "{\n  \"file\": \"" + file + "\",\n  \"changes\": []\n}\n");

    ASSERT_EQ(cli({"set", path, "dryWeight=7777"}).status, 0);
    ASSERT_EQ(cli({"set", path, "name=Q\"B\\S"}).status, 0);
    const Result json = cli({"history", "--json", path});
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(withoutTimes(json.out),
              "{\n  \"file\": \"" + file
                  + "\",\n  \"changes\": [\n"
                    "    {\"when\": W, \"program\": \"vantorel4-cli\", \"step\": \"change\", \"fields\": [{\"field\": "
                    "\"name\", \"before\": \"Kestrel Trainer\", \"after\": \"Q\\\"B\\\\S\"}]},\n"
                    "    {\"when\": W, \"program\": \"vantorel4-cli\", \"step\": \"change\", \"fields\": [{\"field\": "
                    "\"dryWeight\", \"before\": \" 1500\", \"after\": \" 7777\"}]}\n"
                    "  ]\n}\n");
}

// Each command reads the history afresh: what undo took back is no longer
// redone once another change was recorded after it.
TEST_F(HistoryCommands, ANewChangeAfterAnUndoLeavesNothingToRedo)
{
    ASSERT_EQ(cli({"set", path, "dryWeight=7777"}).status, 0);
    ASSERT_EQ(cli({"undo", path}).status, 0);
    ASSERT_EQ(cli({"set", path, "wingArea=200"}).status, 0);
    const Bytes changed = bytes();

    const Result nothing = cli({"redo", path});

    EXPECT_EQ(nothing.status, 1);
    EXPECT_EQ(lines(nothing.err), 1u) << nothing.err;
    EXPECT_TRUE(mentions(nothing.err, "no change")) << nothing.err;
    EXPECT_TRUE(sameBytes(bytes(), changed));
    // The newest change is still the one undo takes.
    EXPECT_TRUE(mentions(cli({"undo", path}).out, "undone Wing Area (wingArea)"));
    EXPECT_TRUE(sameBytes(bytes(), before));
}

// A revert is listed with the rows whose bytes it put back, each as its
// display showed it before and after; a row changed and changed back since
// is not among them.
TEST_F(HistoryCommands, ARevertIsListedWithTheRowsItChanged)
{
    ASSERT_EQ(cli({"set", path, "dryWeight=7777", "wingArea=200"}).status, 0);
    ASSERT_EQ(cli({"set", path, "dryWeight=1500"}).status, 0);
    ASSERT_EQ(cli({"set", path, "colourSlotA=7"}).status, 0);
    ASSERT_EQ(cli({"revert", path}).status, 0);
    ASSERT_TRUE(sameBytes(bytes(), before));

    const Result listed = cli({"history", path});
    ASSERT_EQ(listed.status, 0) << listed.err;
    // Newest first: the revert's heading, then its rows up to the next heading.
    std::istringstream in(listed.out);
    std::string heading;
    std::getline(in, heading);
    EXPECT_TRUE(heading.ends_with("  vantorel4-cli  revert")) << heading;
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line) && line.starts_with("  ");)
        rows.push_back(line);
    const std::vector<std::string> wanted
        = {"  Wing Area (wingArea): \" 200\" -> \" 160\"", "  Color A (colourSlotA): \" 7\" -> \" 5\""};
    EXPECT_EQ(rows, wanted) << listed.out;
}

TEST_F(HistoryCommands, AnUndoOverBytesChangedSinceIsRefused)
{
    ASSERT_EQ(cli({"set", path, "dryWeight=7777"}).status, 0);
    // Another program writes the same place.
    ASSERT_EQ(cli({"set", folder.write("COPY.AIR", bytes()), "dryWeight=1"}).status, 0);
    // The edit is made under another name and then copied over K.AIR. The file now holds 1 where
    // its own recorded change left 7777, and undo must not write 1500 over that.
    samples::writeAircraft(path, samples::readWholeFile(folder.path("COPY.AIR")));
    const Bytes changed = bytes();
    const Result refused = cli({"undo", path});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(lines(refused.err), 1u) << refused.err;
    EXPECT_TRUE(mentions(refused.err, "Another program changed"));
    EXPECT_TRUE(sameBytes(bytes(), changed));
}

TEST_F(HistoryCommands, UsageErrorsExitWithTwo)
{
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"history"}, {"undo"}, {"history", path, path}, {"revert", "--json", path}, {"history", "--csv", path}})
        EXPECT_EQ(cli(args).status, 2) << args[0];
}

TEST_F(HistoryCommands, SetRefusesAFileThatMayBeNoAircraftUnlessForced)
{
    const std::string text = folder.write("NOTES.AIR", Bytes(3000, 'a'));
    const Result refused = cli({"set", text, "dryWeight=7777"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(mentions(refused.err, "--force"));
    EXPECT_TRUE(sameBytes(samples::readWholeFile(text), Bytes(3000, 'a')));
    EXPECT_EQ(cli({"set", "--force", text, "dryWeight=7777"}).status, 0);
    EXPECT_FALSE(sameBytes(samples::readWholeFile(text), Bytes(3000, 'a')));
}

// show, diff and history show a file that may be no aircraft all the same,
// telling why once, in the words that set refuses it with.
TEST_F(HistoryCommands, ReadingCommandsWarnOfAFileThatMayBeNoAircraft)
{
    folder.write("NOTES.AIR", Bytes(3000, 'a'));
    // By their own names, from their folder: a long full name would wrap
    // in show's table.
    const std::filesystem::path wasIn = std::filesystem::current_path();
    std::filesystem::current_path(folder.root());
    const std::string text = "NOTES.AIR";
    const std::string kestrel = "K.AIR";
    const std::string refused = cli({"set", text, "dryWeight=7777"}).err;
    const std::size_t reason = refused.find(", so nothing was written");
    ASSERT_NE(reason, std::string::npos) << refused;
    const std::string warning = refused.substr(0, reason) + "\n";
    ASSERT_TRUE(mentions(warning, "may not be an aircraft file")) << warning;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"show", text},
                                                                                      {"show", "--csv", text},
                                                                                      {"diff", text, kestrel},
                                                                                      {"diff", kestrel, text},
                                                                                      {"history", text}}) {
        const Result r = cli(args);
        EXPECT_EQ(r.status, 0) << args[0];
        EXPECT_EQ(r.err, warning) << args[0];
        EXPECT_TRUE(mentions(r.out, "NOTES.AIR")) << args[0] << ": " << r.out;
    }
    for (const char* command : {"show", "history"})
        EXPECT_EQ(cli({command, kestrel}).err, "") << command;
    std::filesystem::current_path(wasIn);
}

// A change of the wing area begun and cut short, as a kill leaves it: its
// record in the history (after those there are), the first of its two new
// bytes in the file, no done mark.
void cutShortChange(const std::string& path)
{
    aircraft::Session session;
    session.open(path);
    const std::string history = session.history().fileName();
    const aircraft::AircraftFile& file = session.file();
    Bytes now = samples::readWholeFile(path);
    const bool anew = session.changes().isEmpty();
    constexpr std::size_t at = 257 + 400 - 1; // the wing area's first byte, 160 in the sample
    aircraft::Change begun;
    begun.id = session.changes().nextId();
    begun.places = {{at + 1, {now[at], now[at + 1]}, {0xAB, 0xCD}}};
    begun.fields = {{"wingArea", " 160", "-12885"}};
    begun.proof = aircraft::Proof{aircraft::fingerprintOf(file),
                                  aircraft::fingerprintWith(file, begun.places, aircraft::Side::after),
                                  aircraft::locateAll(file)};
    const auto owner
        = aircraft::HistoryOwner{aircraft::sys::fullName(path), file.identity().device, file.identity().file};
    session.close();
    std::filesystem::create_directories(std::filesystem::path(history).parent_path());
    std::ofstream out(history, std::ios::binary | (anew ? std::ios::trunc : std::ios::app));
    for (const auto& record : {anew ? aircraft::record::file(owner) : Bytes(), aircraft::record::change(begun)})
        out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    now[at] = 0xAB;
    samples::writeAircraft(path, now);
}

// How `show` is given the file K.AIR, from the folder it lies in.
struct NamedAs {
    const char* what;
    std::string name; // "" for the file's full name
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of NamedAs;
// without it, failures would print the struct as raw bytes.
void PrintTo(const NamedAs& n, std::ostream* os) { *os << n.what; }

class ShowAfterACutShortChange : public HistoryCommands, public testing::WithParamInterface<NamedAs> {
protected:
    // The working directory belongs to the whole process. It is put back before the members are
    // destroyed, so the test no longer stands in folder when that goes.
    void TearDown() override { std::filesystem::current_path(wasIn); }
    const std::filesystem::path wasIn = std::filesystem::current_path();
};

TEST_P(ShowAfterACutShortChange, PutsTheOldBytesBackAndSaysSoOnce)
{
    std::filesystem::create_directory(folder.path("sub"));
#ifndef _WIN32
    std::filesystem::create_directory(folder.path("elsewhere"));
    std::filesystem::create_symlink("../K.AIR", folder.path("elsewhere/LINK.AIR"));
    std::filesystem::create_directory_symlink(".", folder.path("here"));
#endif
    cutShortChange(path);
    ASSERT_FALSE(sameBytes(bytes(), before));
    std::filesystem::current_path(folder.root());
    const std::string name = GetParam().name.empty() ? path : GetParam().name;

    const Result shown = cli({"show", "--json", "--", name});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_TRUE(mentions(shown.err, "cut short")) << shown.err;
    EXPECT_TRUE(sameBytes(bytes(), before));
    // What it prints is what it put back, not what the cut left.
    EXPECT_TRUE(mentions(shown.out, "\"wingArea\": {\"shown\": \" 160\", \"value\": 160,")) << shown.out;
    const Result again = cli({"show", "--", name});
    EXPECT_EQ(again.err, "");
}

// A read of many files keeps which histories it found settled, so that the
// next need not read them; one a change was begun in since is read again.
TEST_F(HistoryCommands, AShowFindsAChangeCutShortInAHistoryItFoundSettledBefore)
{
    const std::string other = folder.write("L.AIR", before);
    ASSERT_EQ(cli({"set", path, "dryWeight=7777"}).status, 0);
    ASSERT_EQ(cli({"set", other, "dryWeight=7777"}).status, 0);
    const Result first = cli({"show", "--", path, other});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(first.err, "");
    const Bytes changed = bytes();
    cutShortChange(path);
    ASSERT_FALSE(sameBytes(bytes(), changed));

    const Result shown = cli({"show", "--", path, other});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_TRUE(mentions(shown.err, "cut short")) << shown.err;
    EXPECT_TRUE(sameBytes(bytes(), changed));
    EXPECT_EQ(cli({"show", "--", path, other}).err, "");
}

// A file whose history is not among those found settled is looked for in the
// state folder, even when those before it in the run were all settled.
TEST_F(HistoryCommands, AShowFindsTheNewHistoryOfAFileAfterOthersFoundSettled)
{
    ASSERT_EQ(cli({"set", path, "dryWeight=7777"}).status, 0);
    ASSERT_EQ(cli({"show", "--", path}).err, "");
    const std::string other = folder.write("L.AIR", before);
    cutShortChange(other);
    ASSERT_FALSE(sameBytes(samples::readWholeFile(other), before));

    const Result shown = cli({"show", "--", path, other});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_TRUE(mentions(shown.err, "L.AIR")) << shown.err;
    EXPECT_TRUE(mentions(shown.err, "cut short")) << shown.err;
    EXPECT_TRUE(sameBytes(samples::readWholeFile(other), before));
}

// The last two names need the links the test creates, so both platform conditions must stay the
// same.
const NamedAs names[] = {
    {"FullName", ""},
    {"OwnName", "K.AIR"},
    {"DotSlash", "./K.AIR"},
    {"ThroughAFolderAndBack", "sub/../K.AIR"},
#ifndef _WIN32
    {"ALinkInAnotherFolder", "elsewhere/LINK.AIR"},
    {"ALinkedFolder", "here/K.AIR"},
#endif
};

INSTANTIATE_TEST_SUITE_P(Names, ShowAfterACutShortChange, testing::ValuesIn(names),
                         [](const auto& test) { return std::string(test.param.what); });

} // namespace
