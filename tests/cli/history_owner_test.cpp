// A history belongs to its file: vantorel4-cli run as a real program beside
// others (cp, mv, a save by replacement, a kill that left a change cut
// short, a link or a pipe at a history's name, a link or a plain file at the
// state folder's), each case ending with the file's exact bytes checked.

#include "fingerprint.h"
#include "history_format.h"
#include "history_index.h"
#include "processes.h"
#include "session.h"
#include "system_file.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testfiles;
using processes::contents;
namespace fs = std::filesystem;

namespace {

struct Ran {
    int status = -1; // also when it did not end in time
    std::string out, err;
};

bool mentions(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The dry weight's first byte, as an index, in the samples' layout.
constexpr std::ptrdiff_t dryWeightAt = 257 + 370 - 1;

class HistoryOwner : public testing::Test {
protected:
    void SetUp() override
    {
        // A state folder of this test's own: no other test's history is seen.
        saved = std::getenv("XDG_STATE_HOME");
        ::setenv("XDG_STATE_HOME", folder.path("state").c_str(), 1);
        path = folder.write("K.AIR", before);
    }
    void TearDown() override { ::setenv("XDG_STATE_HOME", saved.c_str(), 1); }

    // Runs a program to its end, its outputs caught.
    Ran run(std::vector<std::string> args)
    {
        const std::string out = folder.path("out.txt");
        const std::string err = folder.path("err.txt");
        Ran ran;
        ran.status = processes::exitStatusWithin(processes::start(std::move(args), out, err), processes::runBoundMs);
        ran.out = contents(out);
        ran.err = contents(err);
        return ran;
    }
    Ran cli(std::vector<std::string> args)
    {
        args.insert(args.begin(), VANTOREL4_CLI);
        return run(std::move(args));
    }
    Bytes bytes() const { return samples::readWholeFile(path); }
    std::string historyOf(const std::string& name) const
    {
        return folder.path("state/vantorel4/") + aircraft::historyFileName(aircraft::sys::fullName(name), 0);
    }

    TempFolder folder;
    std::string saved;
    const Bytes before = samples::buildAircraft({});
    std::string path;
};

// What another program puts in the file's place, as `cp` does (into the
// same file) or a save by replacement does (a new file at the name).
struct Other {
    const char* what;
    Bytes bytes;
    bool replaced; // a new file at the name, not the same one written over
};

void PrintTo(const Other& o, std::ostream* os) { *os << o.what; }

samples::SamplePlan moved()
{
    samples::SamplePlan p;
    p.flightBase = 259;
    return p;
}

samples::SamplePlan renamed()
{
    samples::SamplePlan p;
    p.name = "Pelican Twin Tourer";
    return p;
}

class AnotherFileAtTheName : public HistoryOwner, public testing::WithParamInterface<Other> { };

TEST_P(AnotherFileAtTheName, IsNeverUndoneIntoNorReverted)
{
    ASSERT_EQ(cli({"set", path, "dryWeight=1234", "name=Foo"}).status, 0);
    const std::string other = folder.write("OTHER", GetParam().bytes);
    ASSERT_EQ(GetParam().replaced ? run({"mv", other, path}).status : run({"cp", other, path}).status, 0);
    for (const char* step : {"undo", "revert"}) {
        const Ran refused = cli({step, path});
        EXPECT_EQ(refused.status, 1) << step;
        EXPECT_TRUE(mentions(refused.err, "Another program changed or replaced")) << refused.err;
        EXPECT_TRUE(mentions(refused.err, "--force")) << refused.err;
        EXPECT_TRUE(sameBytes(bytes(), GetParam().bytes)) << step;
        // Forced, still never into another layout.
        const Ran forced = cli({step, "--force", path});
        EXPECT_EQ(forced.status, 1) << step;
        EXPECT_TRUE(sameBytes(bytes(), GetParam().bytes)) << step;
    }
}

const Other others[] = {
    {"AnotherLayoutCopiedOver", samples::buildAircraft(moved()), false},
    {"ATextFileCopiedOver", Bytes(6144, 'a'), false},
    {"AnotherLayoutSavedByReplacement", samples::buildAircraft(moved()), true},
};

INSTANTIATE_TEST_SUITE_P(Cases, AnotherFileAtTheName, testing::ValuesIn(others),
                         [](const auto& test) { return std::string(test.param.what); });

TEST_F(HistoryOwner, ForcedUndoGoesOnPlaceByPlaceInTheSameLayout)
{
    ASSERT_EQ(cli({"set", path, "dryWeight=1234"}).status, 0);
    // Another program renames the aircraft; the layout stays.
    const Bytes other = [&] {
        samples::SamplePlan p = renamed();
        p.values = samples::trainerValues();
        Bytes b = samples::buildAircraft(p);
        const Bytes now = bytes();
        std::copy(now.begin() + dryWeightAt, now.begin() + dryWeightAt + 4, b.begin() + dryWeightAt);
        return b;
    }();
    samples::writeAircraft(path, other);
    ASSERT_EQ(cli({"undo", path}).status, 1);
    EXPECT_TRUE(sameBytes(bytes(), other));
    const Ran forced = cli({"undo", "--force", path});
    EXPECT_EQ(forced.status, 0) << forced.err;
    Bytes wanted = other;
    std::copy(before.begin() + dryWeightAt, before.begin() + dryWeightAt + 4, wanted.begin() + dryWeightAt);
    EXPECT_TRUE(sameBytes(bytes(), wanted));
}

TEST_F(HistoryOwner, AMovedFileKeepsItsHistoryAndACopyStartsItsOwn)
{
    ASSERT_EQ(cli({"set", path, "wingArea=200"}).status, 0);
    const Bytes changed = bytes();
    const std::string moved = folder.path("B.AIR");
    const std::string copy = folder.path("C.AIR");
    ASSERT_EQ(run({"mv", path, moved}).status, 0);
    ASSERT_EQ(run({"cp", moved, copy}).status, 0);

    const Ran fromCopy = cli({"undo", copy});
    EXPECT_EQ(fromCopy.status, 1);
    EXPECT_TRUE(mentions(fromCopy.err, "no change")) << fromCopy.err;
    EXPECT_TRUE(sameBytes(samples::readWholeFile(copy), changed));

    const Ran undone = cli({"undo", moved});
    EXPECT_EQ(undone.status, 0) << undone.err;
    EXPECT_TRUE(mentions(undone.out, "undone Wing Area (wingArea): \" 200\" -> \" 160\"")) << undone.out;
    EXPECT_TRUE(sameBytes(samples::readWholeFile(moved), before));
    EXPECT_TRUE(mentions(cli({"history", moved}).out, "wingArea"));
}

// Writes a history whose only change is begun and never marked done, and
// the file as the change left it: `written` of its two new bytes.
void cutShort(const std::string& path, const std::string& history, std::size_t written)
{
    aircraft::AircraftFile file;
    file.open(path);
    const Bytes now = samples::readWholeFile(path);
    aircraft::Change begun;
    begun.id = 1;
    begun.places = {{300, {now[299], now[300]}, {0xAB, 0xCD}}};
    begun.fields = {{"wingArea", "", ""}};
    begun.proof = aircraft::Proof{aircraft::fingerprintOf(file),
                                  aircraft::fingerprintWith(file, begun.places, aircraft::Side::after),
                                  aircraft::locateAll(file)};
    const aircraft::HistoryOwner owner{aircraft::sys::fullName(path), file.identity().device, file.identity().file};
    file.closeAll();
    fs::create_directories(fs::path(history).parent_path());
    std::ofstream out(history, std::ios::binary | std::ios::trunc);
    for (const auto& record : {aircraft::record::file(owner), aircraft::record::change(begun)})
        out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    Bytes left = now;
    const std::uint8_t wrote[] = {0xAB, 0xCD};
    for (std::size_t i = 0; i < written; ++i)
        left[299 + i] = wrote[i];
    samples::writeAircraft(path, left);
}

TEST_F(HistoryOwner, TheNextWriterPutsBackAChangeCutShortBeforeItsOwn)
{
    cutShort(path, historyOf(path), 1);
    const Ran set = cli({"set", path, "dryWeight=7777"});
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_TRUE(mentions(set.err, "was put back")) << set.err;
    Bytes wanted = before;
    const Bytes weight = {0x61, 0x1E, 0, 0}; // 7777
    std::copy(weight.begin(), weight.end(), wanted.begin() + dryWeightAt);
    EXPECT_TRUE(sameBytes(bytes(), wanted));
    const Ran listed = cli({"history", path});
    EXPECT_TRUE(mentions(listed.out, "dryWeight")) << listed.out;
    EXPECT_FALSE(mentions(listed.out, "wingArea")) << listed.out;
}

TEST_F(HistoryOwner, AChangeWrittenWholeStandsThoughItsDoneMarkWasLost)
{
    cutShort(path, historyOf(path), 2);
    const Bytes changed = bytes();
    EXPECT_EQ(cli({"show", path}).status, 0);
    EXPECT_TRUE(sameBytes(bytes(), changed)) << "taken back";
    EXPECT_EQ(cli({"show", path}).err, "") << "told twice";
    EXPECT_TRUE(mentions(cli({"history", path}).out, "wingArea"));
    EXPECT_EQ(cli({"undo", path}).status, 0);
    EXPECT_TRUE(sameBytes(bytes(), before));
}

TEST_F(HistoryOwner, AChangeCutShortIsNotPutBackIntoAFileSavedInItsPlace)
{
    cutShort(path, historyOf(path), 1);
    const Bytes other = samples::buildAircraft(moved());
    const std::string replacement = folder.write("K.AIR.new", other);
    ASSERT_EQ(run({"mv", replacement, path}).status, 0);
    const Ran shown = cli({"show", path});
    EXPECT_TRUE(mentions(shown.err, "nothing was put back")) << shown.err;
    EXPECT_TRUE(sameBytes(bytes(), other));
}

TEST_F(HistoryOwner, ALinkAtAHistorysNameIsNeitherFollowedNorWritten)
{
    const std::string notes = folder.write("notes.txt", Bytes(100, 'n'));
    fs::create_directories(folder.path("state/vantorel4"));
    fs::create_symlink(notes, historyOf(path));
    const Ran set = cli({"set", path, "wingArea=200"});
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_TRUE(mentions(set.err, "cannot be undone")) << set.err;
    EXPECT_FALSE(sameBytes(bytes(), before));
    EXPECT_TRUE(sameBytes(samples::readWholeFile(notes), Bytes(100, 'n')));
    EXPECT_TRUE(fs::is_symlink(historyOf(path)));
}

// What another program left at the state folder's name, and how it looks
// when left alone.
struct AtTheStateFolder {
    const char* what;
    void (*make)(const TempFolder& folder, const std::string& at);
    bool (*leftAlone)(const TempFolder& folder, const std::string& at);
    const char* why; // as set tells it
};

void PrintTo(const AtTheStateFolder& c, std::ostream* os) { *os << c.what; }

class StateFolderUnusable : public HistoryOwner, public testing::WithParamInterface<AtTheStateFolder> { };

// set writes all the same, and says why its change cannot be undone.
TEST_P(StateFolderUnusable, SetWritesAndSaysWhyItsChangeCannotBeUndone)
{
    const std::string at = folder.path("state/vantorel4");
    fs::create_directories(folder.path("state"));
    GetParam().make(folder, at);
    const Ran set = cli({"set", path, "wingArea=200"});
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_TRUE(mentions(set.err, "This change cannot be undone: the folder of histories \"" + at
                                      + "\" cannot be used (" + GetParam().why + ")"))
        << set.err;
    EXPECT_FALSE(sameBytes(bytes(), before));
    EXPECT_TRUE(GetParam().leftAlone(folder, at));
}

const AtTheStateFolder atTheStateFolder[] = {
    {"ALinkToAFolder",
     [](const TempFolder& f, const std::string& at) {
         fs::create_directories(f.path("elsewhere"));
         fs::create_directory_symlink(f.path("elsewhere"), at);
     },
     [](const TempFolder& f, const std::string& at) { return fs::is_symlink(at) && fs::is_empty(f.path("elsewhere")); },
     "it is a link"},
    {"APlainFile", [](const TempFolder&, const std::string& at) { std::ofstream(at) << "notes"; },
     [](const TempFolder&, const std::string& at) {
         return fs::is_regular_file(fs::symlink_status(at)) && contents(at) == "notes";
     },
     "it is not a folder"},
};

INSTANTIATE_TEST_SUITE_P(Cases, StateFolderUnusable, testing::ValuesIn(atTheStateFolder),
                         [](const auto& test) { return std::string(test.param.what); });

TEST_F(HistoryOwner, TheStateFolderIsTheUsersAlone)
{
    ASSERT_EQ(cli({"set", path, "wingArea=200"}).status, 0);
    struct stat st { };
    ASSERT_EQ(::stat(folder.path("state/vantorel4").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Each run ends (one held up by the pipe is killed and fails the test) and
// says why the history cannot be read.
TEST_F(HistoryOwner, AnUnreadableHistoryIsToldAndNeverReadAsEmpty)
{
    ASSERT_EQ(cli({"set", path, "wingArea=200"}).status, 0);
    const Bytes changed = bytes();
    // A pipe in its place, which would hold a reader up for ever.
    fs::remove(historyOf(path));
    ASSERT_EQ(::mkfifo(historyOf(path).c_str(), 0600), 0);
    for (const char* step : {"history", "undo", "redo", "revert"}) {
        const Ran refused = cli({step, path});
        EXPECT_EQ(refused.status, 1) << step;
        EXPECT_TRUE(mentions(refused.err, "cannot be read")) << step << ": " << refused.err;
        EXPECT_TRUE(mentions(refused.err, "not a regular file")) << refused.err;
        EXPECT_TRUE(sameBytes(bytes(), changed)) << step;
    }
    const Ran shown = cli({"show", path});
    EXPECT_EQ(shown.status, 0);
    EXPECT_TRUE(mentions(shown.err, "cannot be read")) << shown.err;
    EXPECT_TRUE(mentions(shown.out, "wingArea")) << shown.out;
    const Ran set = cli({"set", path, "wingArea=201"});
    EXPECT_EQ(set.status, 0);
    EXPECT_TRUE(mentions(set.err, "cannot be undone")) << set.err;
}

TEST_F(HistoryOwner, AHistoryFarPastItsBoundIsSetAsideUnreadEachUnderItsOwnName)
{
    for (const char* aside : {".oversized", ".oversized-2"}) {
        fs::create_directories(folder.path("state/vantorel4"));
        {
            std::ofstream(historyOf(path), std::ios::binary | std::ios::trunc) << "x";
        }
        fs::resize_file(historyOf(path), std::uintmax_t{20} << 30); // sparse
        const Ran set = cli({"set", path, "wingArea=200"});
        EXPECT_EQ(set.status, 0) << set.err;
        EXPECT_TRUE(mentions(set.err, "set aside unread")) << set.err;
        EXPECT_TRUE(fs::exists(historyOf(path) + aside)) << aside;
        EXPECT_EQ(cli({"undo", path}).status, 0);
        EXPECT_TRUE(sameBytes(bytes(), before));
    }
}

// The state folder's list of which history each file's identity has, as a
// crash, an older version or another program may leave it, just before two
// files with histories are moved: each still finds its own history.
struct ListOfIdentities {
    const char* what;
    void (*leave)(const std::string& list);
};

void PrintTo(const ListOfIdentities& c, std::ostream* os) { *os << c.what; }

class IdentitiesLeft : public HistoryOwner, public testing::WithParamInterface<ListOfIdentities> { };

TEST_P(IdentitiesLeft, AMovedFileStillFindsItsHistory)
{
    // The first file's history is begun before there is a list; the others' are listed.
    const Bytes other = samples::buildAircraft(moved());
    const std::string first = folder.write("A.AIR", other);
    ASSERT_EQ(cli({"set", first, "wingArea=201"}).status, 0);
    ASSERT_EQ(cli({"set", path, "wingArea=200"}).status, 0);
    const std::string list = folder.path("state/vantorel4/identities");
    ASSERT_TRUE(fs::exists(list));
    GetParam().leave(list);
    const std::string second = folder.write("Y.AIR", before);
    ASSERT_EQ(cli({"set", second, "wingArea=202"}).status, 0);

    for (const auto& [from, to, was] :
         {std::tuple{path, folder.path("B.AIR"), before}, std::tuple{second, folder.path("Z.AIR"), before},
          std::tuple{first, folder.path("C.AIR"), other}}) {
        ASSERT_EQ(run({"mv", from, to}).status, 0);
        const Ran undone = cli({"undo", to});
        EXPECT_EQ(undone.status, 0) << to << ": " << undone.err;
        EXPECT_TRUE(mentions(undone.err, "its history goes with it")) << undone.err;
        EXPECT_TRUE(sameBytes(samples::readWholeFile(to), was)) << to;
    }
}

void append(const std::string& list, const std::string& bytes)
{
    std::ofstream(list, std::ios::binary | std::ios::app) << bytes;
}

const ListOfIdentities listsOfIdentities[] = {
    {"AsOurProgramsLeaveIt", [](const std::string&) {}},
    {"Removed", [](const std::string& list) { fs::remove(list); }},
    {"EmptiedByACrashWhileItWasMade", [](const std::string& list) { fs::resize_file(list, 0); }},
    {"TornAtItsHead",
     [](const std::string& list) {
         std::fstream f(list, std::ios::binary | std::ios::in | std::ios::out);
         f.write("\0\0\0\0", 4);
     }},
    {"TornInItsLastEntry", [](const std::string& list) { append(list, "torn"); }},
};

INSTANTIATE_TEST_SUITE_P(Lists, IdentitiesLeft, testing::ValuesIn(listsOfIdentities),
                         [](const auto& test) { return std::string(test.param.what); });

} // namespace
