// The write history: undo, redo and revert of every kind of row, the
// history shared by two opens, refusals when the file changed since, a
// damaged or unwritable history, the bound on its size, and the checks each
// recorded DONE makes (landmarks, permission, suspicious files).

#include "error.h"
#include "field_table.h"
#include "fingerprint.h"
#include "history_format.h"
#include "session.h"
#include "suspicion.h"
#include "system_file.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace aircraft;
using namespace testfiles;

namespace {

// Returns an AssertionResult rather than a bool, so that a failure prints the text that was
// searched as well as the part it lacks.
testing::AssertionResult mentions(const std::string& text, const std::string& part)
{
    if (text.find(part) != std::string::npos)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "\"" << text << "\" does not mention \"" << part << "\"";
}

// One row's DONE as a page makes it: what to type, or a gear button's value.
struct RowDone {
    const char* what;
    FieldId row;
    const char* text;
};

const RowDone rowDones[] = {
    {"OnePlace", FieldId::dryWeight, "7777"}, {"SeveralPlaces", FieldId::engineCount, "3"},
    {"TheName", FieldId::name, "Osprey"},     {"TheGear", FieldId::gearType, "RET"},
    {"AColour", FieldId::colourSlotC, "9"},
};

void PrintTo(const RowDone& d, std::ostream* os) { *os << d.what; }

Outcome done(Session& session, const RowDone& d)
{
    const Landmarks at = aircraft::locateAll(session.file());
    const FieldId rows[] = {d.row};
    return session.commit(at, rows, planText(session.file(), fieldLayout(d.row), at, d.text));
}

// A record of the history's first format, which names only the file's path.
std::vector<std::uint8_t> firstFormatPath(const std::string& path)
{
    std::vector<std::uint8_t> fields;
    for (int i = 0; i < 8; ++i)
        fields.push_back(static_cast<std::uint8_t>(path.size() >> (8 * i)));
    fields.insert(fields.end(), path.begin(), path.end());
    return record::framed(record::Kind::path, fields);
}

class Rows : public testing::TestWithParam<RowDone> {
protected:
    TempFolder folder;
};

TEST_P(Rows, UndoRedoAndRevertPutBackTheBytesAndSayWhatChanged)
{
    const Bytes before = samples::buildAircraft({});
    const std::string path = folder.write("T.AIR", before);
    Session file;
    file.open(path);
    const Outcome did = done(file, GetParam());
    const Bytes changed = samples::readWholeFile(path);
    ASSERT_FALSE(sameBytes(changed, before));
    ASSERT_FALSE(did.fields.empty());
    EXPECT_NE(did.fields[0].before, did.fields[0].after);

    const Outcome undone = file.undo();
    EXPECT_TRUE(sameBytes(samples::readWholeFile(path), before));
    ASSERT_EQ(undone.fields.size(), did.fields.size());
    EXPECT_EQ(undone.fields[0].field, did.fields[0].field);
    EXPECT_EQ(undone.fields[0].before, did.fields[0].after);
    EXPECT_EQ(undone.fields[0].after, did.fields[0].before);
    // What the page shows after the undo is what the file holds.
    EXPECT_EQ(file.file().readBytes(1, before.size()), before);

    file.redo();
    EXPECT_TRUE(sameBytes(samples::readWholeFile(path), changed));
    EXPECT_THROW(file.redo(), AircraftError);

    file.revert();
    EXPECT_TRUE(sameBytes(samples::readWholeFile(path), before));
    // The revert is a change of its own, which undo takes back.
    file.undo();
    EXPECT_TRUE(sameBytes(samples::readWholeFile(path), changed));
    file.close();
}

INSTANTIATE_TEST_SUITE_P(History, Rows, testing::ValuesIn(rowDones),
                         [](const testing::TestParamInfo<RowDone>& test) { return std::string(test.param.what); });

class HistoryOf : public testing::Test {
protected:
    void SetUp() override
    {
        path = folder.write("K.AIR", before);
        file.open(path);
    }
    Bytes bytes() const { return samples::readWholeFile(path); }
    std::string undoError()
    {
        try {
            file.undo();
        } catch (const AircraftError& e) {
            return e.what();
        }
        return {};
    }

    TempFolder folder;
    const Bytes before = samples::buildAircraft({});
    std::string path;
    Session file;
};

TEST_F(HistoryOf, AFileUndoesNewestFirstAndThenHasNothingToUndo)
{
    done(file, rowDones[0]);
    const Bytes first = bytes();
    done(file, rowDones[1]);
    file.undo();
    EXPECT_TRUE(sameBytes(bytes(), first));
    file.undo();
    EXPECT_TRUE(sameBytes(bytes(), before));
    EXPECT_TRUE(mentions(undoError(), "no change of \"" + path + "\" to undo"));
    EXPECT_TRUE(sameBytes(bytes(), before));
}

TEST_F(HistoryOf, AFileIsSharedByEveryOpenOfIt)
{
    done(file, rowDones[1]);
    const Bytes changed = bytes();
    file.close();
    // Another program's open (the command line's, say) sees the change.
    Session other;
    other.open(path, AircraftFile::Access::readWrite, cliProgram);
    other.undo();
    EXPECT_TRUE(sameBytes(bytes(), before));
    const std::vector<Change> done = other.read(other.changes().marks());
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].program, editorProgram);
    EXPECT_EQ(done[1].program, cliProgram);
    EXPECT_EQ(done[1].step, Step::undo);
    other.close();
    file.open(path);
    file.redo();
    EXPECT_TRUE(sameBytes(bytes(), changed));
}

TEST_F(HistoryOf, AChangeIsNotUndoneOverBytesAnotherProgramWroteSince)
{
    done(file, rowDones[0]);
    Bytes changedSince = bytes();
    const auto at = static_cast<std::size_t>(257 + 370 - 1); // the dry weight's first byte
    // Exclusive or with a nonzero number changes the byte whatever it held, so the file surely
    // differs from what the history recorded.
    changedSince[at] ^= 0x5A;
    samples::writeAircraft(path, changedSince);
    // Each check calls undo again. The second must be refused like the first, so a refusal may not
    // use up the recorded change.
    EXPECT_TRUE(mentions(undoError(), "Another program changed"));
    EXPECT_TRUE(mentions(undoError(), "nothing was written"));
    EXPECT_TRUE(sameBytes(bytes(), changedSince));
}

TEST_F(HistoryOf, ADamagedHistoryIsSetAsideOnceAndWhatCouldBeReadIsKept)
{
    done(file, rowDones[0]);
    const std::string history = file.history().fileName();
    file.close();
    {
        std::ofstream out(history, std::ios::binary | std::ios::app);
        out << "this is no record of ours, but garbage";
    }
    const Bytes changed = bytes();
    file.open(path);
    const auto told = file.takeNotices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(mentions(told[0], "damaged"));
    EXPECT_TRUE(std::filesystem::exists(history + ".damaged"));
    EXPECT_TRUE(sameBytes(bytes(), changed)) << "the aircraft file was written";
    file.undo();
    EXPECT_TRUE(sameBytes(bytes(), before));
    EXPECT_TRUE(file.takeNotices().empty());
}

// Two opens alive at once, as two editors or the editor and vantorel4-cli
// are: each reads what the other added before it takes a step.
TEST_F(HistoryOf, TwoOpensAliveAtOnceEachTakeStepsOnTheOthersChanges)
{
    Session other;
    other.open(path, AircraftFile::Access::readWrite, cliProgram);
    done(file, rowDones[0]);
    const Bytes first = bytes();
    other.undo();
    EXPECT_TRUE(sameBytes(bytes(), before));
    file.redo();
    EXPECT_TRUE(sameBytes(bytes(), first));

    done(other, rowDones[1]);
    const Bytes second = bytes();
    file.undo();
    EXPECT_TRUE(sameBytes(bytes(), first));
    other.redo();
    EXPECT_TRUE(sameBytes(bytes(), second));

    const std::pair<Step, std::string_view> wanted[] = {
        {Step::change, editorProgram}, {Step::undo, cliProgram},    {Step::redo, editorProgram},
        {Step::change, cliProgram},    {Step::undo, editorProgram}, {Step::redo, cliProgram},
    };
    for (Session* open : {&file, &other}) {
        const std::vector<Change> listed = open->read(open->changes().marks());
        ASSERT_EQ(listed.size(), std::size(wanted));
        for (std::size_t i = 0; i < listed.size(); ++i) {
            EXPECT_EQ(listed[i].step, wanted[i].first) << i;
            EXPECT_EQ(listed[i].program, wanted[i].second) << i;
        }
    }
    other.close();
}

// The damaged tail is cut off once it is set aside: what comes after it is
// read at the next open, which has nothing more to tell.
TEST_F(HistoryOf, ADamagedTailIsCutOffSoTheNextOpenReadsTheChangesAfterIt)
{
    done(file, rowDones[0]);
    const Bytes first = bytes();
    const std::string history = file.history().fileName();
    file.close();
    std::ofstream(history, std::ios::binary | std::ios::app) << "this is no record of ours, but garbage";
    file.open(path);
    ASSERT_EQ(file.takeNotices().size(), 1u);
    const RowDone wing{"Wing", FieldId::wingArea, "200"};
    done(file, wing);
    file.close();

    file.open(path);
    EXPECT_TRUE(file.takeNotices().empty());
    const Change* newest = file.changes().newest();
    ASSERT_NE(newest, nullptr);
    ASSERT_FALSE(newest->fields.empty());
    EXPECT_EQ(newest->fields[0].field, "wingArea");
    file.undo();
    EXPECT_TRUE(sameBytes(bytes(), first));
    file.undo();
    EXPECT_TRUE(sameBytes(bytes(), before));
    EXPECT_FALSE(std::filesystem::exists(history + ".damaged-2")) << "set aside twice";
}

// A change of the wing area cut short after its first new byte was written;
// then another program changed the place's last byte, to neither its old
// nor its new value. With a proof (the current format) or without (the
// first), nothing is put back over it.
class CutShortThenChangedAtTheLastByte : public HistoryOf, public testing::WithParamInterface<bool> { };

TEST_P(CutShortThenChangedAtTheLastByte, IsNotPutBackAndTheOtherProgramsByteStays)
{
    const Position at = 257 + 400;
    const auto i = static_cast<std::size_t>(at - 1);
    Change begun;
    begun.id = 1;
    begun.places = {{at, {before[i], before[i + 1]}, {0x2C, 0x01}}}; // 160 to 300
    ASSERT_NE(begun.places[0].before[1], 0x77);
    begun.fields = {{"wingArea", " 160", " 300"}};
    if (GetParam())
        begun.proof = Proof{fingerprintOf(file.file()), fingerprintWith(file.file(), begun.places, Side::after),
                            locateAll(file.file())};
    const sys::FileStatus& id = file.file().identity();
    const HistoryOwner owner{sys::fullName(path), id.device, id.file};
    const std::string history = file.history().fileName();
    file.close();
    {
        std::ofstream out(history, std::ios::binary | std::ios::trunc);
        for (const auto& record : {record::file(owner), record::change(begun)})
            out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    }
    Bytes left = before;
    left[i] = 0x2C;
    left[i + 1] = 0x77;
    samples::writeAircraft(path, left);

    file.open(path);
    const auto told = file.takeNotices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(mentions(told[0], "nothing was put back"));
    EXPECT_TRUE(sameBytes(bytes(), left));
}

INSTANTIATE_TEST_SUITE_P(Formats, CutShortThenChangedAtTheLastByte, testing::Bool(),
                         [](const auto& test) { return test.param ? "WithProof" : "WithoutProof"; });

// The file ends with the gear type's last byte, which Retract- able Gr
// alone changes: a revert puts it back too.
TEST(HistoryOfAShortFile, RevertPutsBackTheFilesLastByte)
{
    TempFolder folder;
    Bytes before = samples::buildAircraft({});
    const std::string path = folder.write("SHORT.AIR", before);
    Session file;
    file.open(path);
    const Position gear = fieldPosition(fieldLayout(FieldId::gearType), locateAll(file.file()));
    file.close();
    before.resize(static_cast<std::size_t>(gear + 1));
    samples::writeAircraft(path, before);
    file.open(path);

    done(file, rowDones[3]);
    const Bytes changed = samples::readWholeFile(path);
    ASSERT_EQ(changed.size(), before.size());
    ASSERT_NE(changed.back(), before.back()) << "the gear's last byte is the file's";
    file.revert();
    EXPECT_TRUE(sameBytes(samples::readWholeFile(path), before));
    file.close();
}

#ifndef _WIN32
TEST(HistoryNotices, NameTheFileAsEveryMessageDoes)
{
    // A name that would clear a terminal, as other programs may leave one.
    TempFolder folder;
    const std::string path = folder.write("K\x1B[2J.AIR", samples::buildAircraft({}));
    Session file;
    file.open(path);
    done(file, rowDones[0]);
    const std::string history = file.history().fileName();
    file.close();
    std::ofstream(history, std::ios::binary | std::ios::app) << "garbage";
    file.open(path);
    const auto told = file.takeNotices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(mentions(told[0], "K\\x1B[2J.AIR")) << told[0];
    EXPECT_FALSE(mentions(told[0], "\x1B"));
}
#endif

#ifndef _WIN32
TEST_F(HistoryOf, IsKeptWhenItsFolderIsRemovedWhileTheFileIsOpen)
{
    // A state folder of this test's own, removed under the open file.
    file.close();
    const std::string saved = std::getenv("XDG_STATE_HOME");
    ::setenv("XDG_STATE_HOME", folder.path("state").c_str(), 1);
    file.open(path);
    done(file, rowDones[0]);
    std::filesystem::remove_all(folder.path("state"));
    done(file, rowDones[1]);
    EXPECT_TRUE(file.takeNotices().empty());
    file.undo();
    EXPECT_EQ(file.history().log().toUndo(), nullptr) << "the first change's record went with its folder";
    EXPECT_THROW(file.undo(), AircraftError);
    ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
}
#endif

#ifndef _WIN32
TEST_F(HistoryOf, IsMadeByTheFirstChangeAndNotByLookingAtTheFile)
{
    file.close();
    const std::string saved = std::getenv("XDG_STATE_HOME");
    const std::string state = folder.path("unmade/state");
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    for (AircraftFile::Access access : {AircraftFile::Access::readOnly, AircraftFile::Access::readWrite}) {
        file.open(path, access);
        file.close();
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path("unmade"))) << "an open that writes nothing leaves no folder";
    file.open(path);
    done(file, rowDones[0]);
    EXPECT_TRUE(file.takeNotices().empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(file.history().fileName()));
    ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
}
#endif

TEST_F(HistoryOf, AnInterruptedChangeOverBytesChangedSinceIsNotPutBack)
{
    const std::string history = file.history().fileName();
    Change begun;
    begun.id = 7;
    begun.places = {{300, {1, 2}, {3, 4}}};
    {
        std::ofstream out(history, std::ios::binary | std::ios::trunc);
        for (const auto& record : {firstFormatPath(sys::fullName(path)), record::change(begun)})
            out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    }
    file.close();
    file.open(path);
    const auto told = file.takeNotices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(mentions(told[0], "nothing was put back"));
    EXPECT_TRUE(sameBytes(bytes(), before));
    file.close();
    file.open(path);
    EXPECT_TRUE(file.takeNotices().empty()) << "told twice";
}

TEST_F(HistoryOf, AHistoryStaysWithinItsBoundAndRevertStillReachesTheFirstBytes)
{
    // Many changes of one field, as records written straight into the history.
    const std::string history = file.history().fileName();
    file.close();
    std::vector<std::uint8_t> records = firstFormatPath(sys::fullName(path));
    const Position at = 257 + 370;
    for (std::uint64_t id = 1; records.size() < History::limit - 200; ++id) {
        Change c;
        c.id = id;
        c.places = {{at, {}, {}}};
        c.places[0].before = id == 1 ? Bytes(before.begin() + at - 1, before.begin() + at + 3)
                                     : Bytes{static_cast<std::uint8_t>(id - 1), 0, 0, 0};
        c.places[0].after = {static_cast<std::uint8_t>(id), 0, 0, 0};
        c.fields = {{"dryWeight", "", ""}};
        for (const auto& r : {record::change(c), record::done(id)})
            records.insert(records.end(), r.begin(), r.end());
    }
    {
        std::ofstream out(history, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size()));
    }
    file.open(path);
    for (int i = 0; i < 3; ++i)
        done(file, rowDones[1]);
    EXPECT_LE(std::filesystem::file_size(history), History::limit);
    EXPECT_TRUE(file.takeNotices().empty());
    file.revert();
    Bytes wanted = before;
    EXPECT_TRUE(sameBytes(bytes(), wanted));
}

TEST_F(HistoryOf, AnotherFilesHistoryUnderTheSameNameIsLeftAlone)
{
    const std::string history = file.history().fileName();
    file.close();
    const auto other = firstFormatPath("/somewhere/else/OTHER.AIR");
    {
        std::ofstream out(history, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(other.data()), static_cast<std::streamsize>(other.size()));
    }
    file.open(path);
    done(file, rowDones[0]);
    EXPECT_NE(file.history().fileName(), history);
    EXPECT_EQ(samples::readWholeFile(history), Bytes(other.begin(), other.end()));
    file.undo();
    EXPECT_TRUE(sameBytes(bytes(), before));
}

#ifndef _WIN32
TEST_F(HistoryOf, AChangeThatCannotBeRecordedIsWrittenAndToldOnce)
{
    file.close();
    // A state folder that cannot be made: its parent is a file.
    const std::string blocked = folder.write("NOT_A_FOLDER", {1});
    const std::string saved = std::getenv("XDG_STATE_HOME");
    ::setenv("XDG_STATE_HOME", blocked.c_str(), 1);
    file.open(path);
    ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
    done(file, rowDones[0]);
    done(file, rowDones[1]);
    const auto told = file.takeNotices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(mentions(told[0], "This change cannot be undone: "));
    EXPECT_FALSE(sameBytes(bytes(), before));
    EXPECT_THROW(file.undo(), AircraftError);
}

// On POSIX systems permission is checked when a file is opened, so a descriptor that is already
// open could still write. The refusal therefore needs a check of its own at each DONE.
TEST_F(HistoryOf, ADoneIsRefusedOnceTheFileIsMadeReadOnly)
{
    ::chmod(path.c_str(), 0444);
    EXPECT_THROW(done(file, rowDones[0]), AircraftError);
    EXPECT_TRUE(sameBytes(bytes(), before));
}

TEST_F(HistoryOf, ADoneIsRefusedWhenTheFileWasRewrittenWithAnotherLayout)
{
    samples::SamplePlan moved;
    // The flight base moves from 257 to 301, so the engine count moves from 461 to 505. A write
    // planned for the old layout would land in bytes that mean something else.
    moved.flightBase = 301;
    const Bytes other = samples::buildAircraft(moved);
    // As `cp OTHER.AIR K.AIR` does: the same file, other bytes.
    samples::writeAircraft(path, other);
    try {
        done(file, rowDones[1]);
        ADD_FAILURE() << "written";
    } catch (const AircraftError& e) {
        EXPECT_TRUE(mentions(e.what(), "changed"));
        EXPECT_TRUE(mentions(e.what(), "nothing was written"));
    }
    EXPECT_TRUE(sameBytes(bytes(), other));
}

// Covers four files: a link that leaves its folder, a link that stays in it, a plain sample and a
// text named like an aircraft. Only the first and the last may be reported.
TEST(Suspicion, NamesALinkOutOfItsFolderAndAFileThatIsNoAircraft)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.path("pack"));
    const std::string notes = folder.write("notes.txt", Bytes(4000, 'a'));
    const std::string plain = folder.write("pack/PLAIN.AIR", samples::buildAircraft({}));
    std::filesystem::create_symlink(notes, folder.path("pack/HAWK.AIR"));
    // A relative target is resolved from the link's own folder, so this one leads to
    // pack/PLAIN.AIR.
    std::filesystem::create_symlink("PLAIN.AIR", folder.path("pack/SAME.AIR"));
    const std::string text = folder.write("pack/TEXT.AIR", Bytes(4000, 'a'));

    // Opens read-only, as the question has to be answered before anything is written. Each call
    // uses a fresh open.
    const auto said = [](const std::string& name) {
        AircraftFile file;
        file.open(name, AircraftFile::Access::readOnly);
        return suspicion(file);
    };
    const auto link = said(folder.path("pack/HAWK.AIR"));
    ASSERT_TRUE(link);
    // The message must give the link's real target. The expected path is made canonical too, so a
    // link in the path of the temporary folder makes no difference.
    EXPECT_TRUE(mentions(*link, std::filesystem::canonical(notes).string()));
    ASSERT_TRUE(said(text));
    EXPECT_TRUE(mentions(*said(text), "may not be an aircraft file"));
    EXPECT_FALSE(said(plain));
    EXPECT_FALSE(said(folder.path("pack/SAME.AIR"))) << "a link within its folder";
}
#endif

// Records framed as every version has framed them, byte for byte (the
// checksum is zip's CRC-32): the histories they wrote still read.
TEST(HistoryFormat, FramesRecordsAsEarlierVersionsDid)
{
    const auto hex = [](std::string_view digits) {
        Bytes out;
        for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
            out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(digits.substr(i, 2)), nullptr, 16)));
        return out;
    };
    EXPECT_EQ(record::done(1), hex("090000003c454f77040100000000000000"));
    EXPECT_EQ(record::file({"/a/K.AIR", 3, 4}), hex("250000006415c915060200000008000000000000002f612f4b2e41495203"
                                                    "000000000000000400000000000000"));
}

// The same inode number on another device is another file.
TEST(FileIdentity, TakesTheDeviceIntoAccount)
{
    // The last two values decide, and both must agree. The first may differ, 50 against 100, and
    // it is still the same file.
    const sys::FileStatus a{100, true, false, 1, 42};
    EXPECT_TRUE(a.sameFile(sys::FileStatus{50, true, false, 1, 42}));
    EXPECT_FALSE(a.sameFile(sys::FileStatus{100, true, false, 2, 42}));
    EXPECT_FALSE(a.sameFile(sys::FileStatus{100, true, false, 1, 43}));
}

} // namespace

namespace {

// The history written straight, as many of our runs would leave it: whose
// it is, then made-up changes of the dry weight up to exactly `size` bytes.
void fillHistory(const std::string& history, const HistoryOwner& owner, std::size_t size)
{
    std::vector<std::uint8_t> records = record::file(owner);
    const auto filler = [](std::uint64_t id, std::size_t extra) {
        Change c;
        c.id = id;
        c.program = std::string(4 + extra, 'p');
        c.places = {{257 + 370, {0, 0, 0, 0}, {static_cast<std::uint8_t>(id), 0, 0, 0}}};
        auto r = record::change(c);
        const auto mark = record::done(id);
        r.insert(r.end(), mark.begin(), mark.end());
        return r;
    };
    const std::size_t each = filler(1, 0).size();
    std::uint64_t id = 1;
    while (records.size() + 2 * each <= size) {
        const auto r = filler(id++, 0);
        records.insert(records.end(), r.begin(), r.end());
    }
    const auto last = filler(id, size - records.size() - each);
    records.insert(records.end(), last.begin(), last.end());
    ASSERT_EQ(records.size(), size);
    std::filesystem::create_directories(std::filesystem::path(history).parent_path());
    std::ofstream(history, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size()));
}

// The file's history filled to just short of its bound, the file closed;
// the history's name.
std::string fillNearTheBound(Session& file, const std::string& path)
{
    const sys::FileStatus& id = file.file().identity();
    const HistoryOwner owner{sys::fullName(path), id.device, id.file};
    std::string history = file.history().fileName();
    file.close();
    fillHistory(history, owner, History::limit - 64);
    return history;
}

} // namespace

// Whichever record crosses the bound, the change just made is kept, and
// undo takes it back first.
TEST_F(HistoryOf, CompactionKeepsTheChangeJustWrittenWhicheverRecordCrossesTheBound)
{
    const RowDone wing{"Wing", FieldId::wingArea, "200"};
    // How long the DONE's records are: measured on a history of its own.
    done(file, wing);
    const std::size_t fresh = std::filesystem::file_size(file.history().fileName());
    const HistoryOwner owner{sys::fullName(path), file.file().identity().device, file.file().identity().file};
    const std::size_t records = fresh - record::file(owner).size();
    const std::size_t doneMark = record::done(1).size();
    file.undo();
    file.close();
    // The change's record fits, its done mark does not; then both cross.
    for (std::size_t over : {doneMark / 2, records / 2}) {
        fillHistory(file.history().fileName(), owner, History::limit - records + over);
        samples::writeAircraft(path, before);
        file.open(path);
        done(file, wing);
        EXPECT_LE(std::filesystem::file_size(file.history().fileName()), History::limit);
        const Change* newest = file.changes().newest();
        ASSERT_NE(newest, nullptr);
        ASSERT_FALSE(newest->fields.empty());
        EXPECT_EQ(newest->fields[0].field, "wingArea") << over;
        file.undo();
        EXPECT_TRUE(sameBytes(bytes(), before)) << over;
        file.close();
    }
}

// Another program may have the history open for a moment as it is
// compacted, as one does that looks through the histories for a file moved
// to a new name: the compaction waits for it, and the change is kept.
TEST_F(HistoryOf, ACompactionWhileAnotherProgramReadsTheHistoryKeepsTheChange)
{
    const std::string history = fillNearTheBound(file, path);
    file.open(path);
    sys::Handle reader = 0;
    ASSERT_EQ(sys::openOwnFile(history, sys::OwnAccess::read, reader), sys::Own::opened);
    std::thread closes([reader] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sys::close(reader);
    });
    done(file, {"Wing", FieldId::wingArea, "200"});
    closes.join();
    EXPECT_EQ(file.takeNotices(), std::vector<std::string>());
    EXPECT_LT(std::filesystem::file_size(history), History::limit * 3 / 4) << "not compacted";
    const Change* newest = file.changes().newest();
    ASSERT_NE(newest, nullptr);
    ASSERT_FALSE(newest->fields.empty());
    EXPECT_EQ(newest->fields[0].field, "wingArea");
}

// Past the bound the history is compacted; the changes it kept are taken
// back newest first, each to the value before it, down to the made-up
// changes it was filled with.
TEST_F(HistoryOf, AfterCompactionUndoTakesTheKeptChangesBackNewestFirst)
{
    const Position at = 257 + 370; // the dry weight, which fillHistory's changes write
    const std::string history = fillNearTheBound(file, path);
    // The file as the newest made-up change left it.
    file.open(path);
    const Change* filled = file.changes().newest();
    ASSERT_NE(filled, nullptr);
    const Bytes newestFilled = filled->places[0].after;
    file.close();
    Bytes start = before;
    std::copy(newestFilled.begin(), newestFilled.end(), start.begin() + at - 1);
    samples::writeAircraft(path, start);
    file.open(path);

    // As the disk holds it.
    const auto weight = [&] {
        const Bytes now = bytes();
        std::int32_t v = 0;
        for (int k = 3; k >= 0; --k)
            v = v * 256 + now.at(static_cast<std::size_t>(at - 1 + k));
        return v;
    };
    const std::int32_t filledWeight = weight();
    ASSERT_NE(filledWeight, 0);
    for (const char* typed : {"90001", "90002", "90003"})
        done(file, RowDone{"DryWeight", FieldId::dryWeight, typed});
    ASSERT_EQ(weight(), 90003);
    ASSERT_LT(std::filesystem::file_size(history), History::limit * 3 / 4) << "not compacted";
    EXPECT_TRUE(file.takeNotices().empty());

    // The made-up changes each write their id over a zero.
    for (const std::int32_t wanted : {90002, 90001, filledWeight, 0}) {
        file.undo();
        EXPECT_EQ(weight(), wanted);
    }
}

// A record whose frame is sound but whose fields are not, after sound ones:
// what could be read is kept, and the next DONE adds to it.
TEST_F(HistoryOf, ADamagedFileRecordKeepsTheChangesBeforeIt)
{
    done(file, rowDones[0]);
    const Bytes first = bytes();
    done(file, rowDones[1]);
    const std::string history = file.history().fileName();
    file.close();
    const std::uint8_t unsound[] = {2, 0, 0, 0}; // a format, then nothing
    const auto bad = record::framed(record::Kind::file, unsound);
    std::ofstream(history, std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char*>(bad.data()), static_cast<std::streamsize>(bad.size()));
    file.open(path);
    done(file, rowDones[2]);
    file.undo();
    file.undo();
    EXPECT_TRUE(sameBytes(bytes(), first)) << "the changes before the damage were lost";
}

namespace {

const std::string summarySuffix = ".summary";

// DONEs of the dry weight, each of its own value: a history long enough to
// be read from its summary. Returns the file's bytes before the first and
// after each.
std::vector<Bytes> dryWeightDones(Session& file, int count)
{
    std::vector<Bytes> states = {samples::readWholeFile(file.file().name())};
    for (int i = 0; i < count; ++i) {
        done(file, {"DryWeight", FieldId::dryWeight, std::to_string(1000 + i).c_str()});
        states.push_back(samples::readWholeFile(file.file().name()));
    }
    return states;
}

HistoryLog readWhole(const std::string& history)
{
    HistoryLog log;
    const Bytes bytes = samples::readWholeFile(history);
    EXPECT_EQ(log.read(bytes), bytes.size()) << "the history is sound";
    return log;
}

class LongHistory : public HistoryOf {
protected:
    void SetUp() override
    {
        HistoryOf::SetUp();
        states = dryWeightDones(file, 30);
        history = file.history().fileName();
        file.close();
        ASSERT_GT(std::filesystem::file_size(history), 2 * History::summarised);
        ASSERT_TRUE(std::filesystem::exists(history + summarySuffix));
    }
    // An undo or redo in an open of its own, as vantorel4-cli takes it, whose
    // log must be the one the whole history gives (unless it is damaged).
    void inOwnOpen(Outcome (Session::*step)(Force), bool sound = true)
    {
        Session cli;
        cli.open(path, AircraftFile::Access::readWrite, cliProgram);
        if (sound) {
            EXPECT_EQ(cli.changes().marks(), readWhole(history).marks());
        }
        (cli.*step)(Force::no);
        EXPECT_TRUE(cli.takeNotices().empty());
        cli.close();
    }

    std::vector<Bytes> states;
    std::string history;
};

TEST_F(LongHistory, EachOpenUndoesAndRedoesAsTheWholeHistorySays)
{
    // Enough undos for the summary to be written again with them.
    for (std::size_t undone = 1; undone <= 12; ++undone) {
        inOwnOpen(&Session::undo);
        EXPECT_TRUE(sameBytes(bytes(), states[30 - undone])) << undone;
    }
    inOwnOpen(&Session::redo);
    inOwnOpen(&Session::redo);
    EXPECT_TRUE(sameBytes(bytes(), states[20]));
    file.open(path);
    done(file, rowDones[1]);
    file.close();
    inOwnOpen(&Session::undo);
    EXPECT_TRUE(sameBytes(bytes(), states[20]));
    inOwnOpen(&Session::undo);
    EXPECT_TRUE(sameBytes(bytes(), states[19]));
}

// The editor's open stays while its user undoes and redoes, one after another.
TEST_F(LongHistory, OneOpenUndoesAndRedoesOneAfterAnother)
{
    Session editor;
    editor.open(path);
    for (std::size_t undone = 1; undone <= 5; ++undone) {
        editor.undo();
        EXPECT_TRUE(sameBytes(bytes(), states[30 - undone])) << undone;
    }
    for (std::size_t redone = 1; redone <= 3; ++redone) {
        editor.redo();
        EXPECT_TRUE(sameBytes(bytes(), states[25 + redone])) << redone;
    }
    editor.undo();
    EXPECT_TRUE(sameBytes(bytes(), states[27]));
    EXPECT_TRUE(editor.takeNotices().empty());
}

// A summary is never taken over the history: one damaged, or of the history
// as it was before it was cut short and grew again, is made again from it.
struct Spoiling {
    const char* what;
    void (*spoil)(const std::string& history, const std::string& path);
};

const Spoiling spoilings[] = {
    {"Garbage",
     [](const std::string& history, const std::string&) {
         std::ofstream(history + summarySuffix, std::ios::binary | std::ios::trunc) << "no summary of ours";
     }},
    {"HalfOfIt",
     [](const std::string& history, const std::string&) {
         const std::string summary = history + summarySuffix;
         std::filesystem::resize_file(summary, std::filesystem::file_size(summary) / 2);
     }},
    {"OfTheHistoryBeforeItWasCutAndGrewAgain",
     [](const std::string& history, const std::string& path) {
         const Bytes summary = samples::readWholeFile(history + summarySuffix);
         // Cut after its tenth change, where a record ends; then DONEs of
         // another field, whose records lie elsewhere.
         const HistoryLog log = readWhole(history);
         std::filesystem::resize_file(history, log.marks()[10].at);
         Session file;
         file.open(path);
         for (int i = 0; i < 25; ++i)
             done(file, {"Engines", FieldId::engineCount, i % 2 == 0 ? "2" : "3"});
         file.close();
         samples::writeAircraft(history + summarySuffix, summary);
     }},
    // Written after the newest change's done mark, which a crash of the
    // system then lost before a byte of the change reached the file: the
    // next open drops the change, and the history is as long again.
    {"CountingADoneMarkThatWasLost",
     [](const std::string& history, const std::string& path) {
         const HistoryLog log = readWhole(history);
         HistorySummary summary = log.summary();
         sys::FileStatus id;
         ASSERT_TRUE(sys::statusOf(history, id));
         summary.device = id.device;
         summary.file = id.file;
         const auto written = record::summary(summary);
         std::filesystem::resize_file(history, log.upTo().lastAt);
         Bytes file = samples::readWholeFile(path);
         for (const Place& p : log.newest()->places)
             std::copy(p.before.begin(), p.before.end(), file.begin() + p.at - 1);
         samples::writeAircraft(path, file);
         Session dropping;
         dropping.open(path);
         ASSERT_EQ(std::filesystem::file_size(history), log.upTo().length);
         dropping.close();
         samples::writeAircraft(history + summarySuffix, written);
     }},
};

void PrintTo(const Spoiling& s, std::ostream* os) { *os << s.what; }

class SpoiledSummary : public LongHistory, public testing::WithParamInterface<Spoiling> { };

TEST_P(SpoiledSummary, IsMadeAgainFromTheHistory)
{
    GetParam().spoil(history, path);
    const Bytes newest = bytes();
    const HistoryLog whole = readWhole(history);
    Session cli;
    cli.open(path, AircraftFile::Access::readWrite, cliProgram);
    EXPECT_EQ(cli.changes().marks(), whole.marks());
    const Outcome undone = cli.undo();
    ASSERT_FALSE(undone.fields.empty());
    ASSERT_EQ(undone.fields.size(), whole.newest()->fields.size());
    EXPECT_EQ(undone.fields[0].before, whole.newest()->fields[0].after);
    EXPECT_FALSE(sameBytes(bytes(), newest));
    cli.close();
    inOwnOpen(&Session::redo);
    EXPECT_TRUE(sameBytes(bytes(), newest));
}

INSTANTIATE_TEST_SUITE_P(History, SpoiledSummary, testing::ValuesIn(spoilings),
                         [](const testing::TestParamInfo<Spoiling>& test) { return std::string(test.param.what); });

// Whose a long history is, its first record says, read where it lies even
// when the summary is taken: another file's, put at this file's name with
// its summary (as a moved folder can leave it), is left alone.
TEST_F(LongHistory, AnotherFilesUnderTheSameNameIsLeftAloneThoughItsSummaryHolds)
{
    const std::string other = folder.write("O.AIR", before);
    Session others;
    others.open(other);
    dryWeightDones(others, 30);
    const std::string othersHistory = others.history().fileName();
    others.close();
    for (const std::string& suffix : {std::string(), summarySuffix})
        std::filesystem::rename(othersHistory + suffix, history + suffix);
    const Bytes theirs = samples::readWholeFile(history);
    file.open(path);
    done(file, rowDones[1]);
    EXPECT_NE(file.history().fileName(), history);
    EXPECT_TRUE(sameBytes(samples::readWholeFile(history), theirs));
    file.undo();
    EXPECT_TRUE(sameBytes(bytes(), states[30]));
    file.close();
}

// An open that stays reads on from what it read before only where the
// history still holds it: one cut back and grown again by another open,
// in the same file, is read as it is now.
TEST_F(HistoryOf, AnOpenReadsAHistoryCutBackAndGrownAgainUnderItAsItIsNow)
{
    done(file, rowDones[0]);
    done(file, rowDones[2]);
    const std::string history = file.history().fileName();
    std::filesystem::resize_file(history, readWhole(history).marks()[1].at);
    Session other;
    other.open(path, AircraftFile::Access::readWrite, cliProgram);
    const Bytes name = bytes();
    done(other, rowDones[1]);
    done(other, rowDones[4]);
    other.close();
    const HistoryLog whole = readWhole(history);
    EXPECT_EQ(file.changes().marks(), whole.marks());
    const Outcome undone = file.undo();
    ASSERT_FALSE(undone.fields.empty());
    EXPECT_EQ(undone.fields[0].field, whole.newest()->fields[0].field);
    file.undo();
    EXPECT_TRUE(sameBytes(bytes(), name));
}

// An open reads only the newest records: damage further back is found when
// an undo comes to it, and nothing is written after it.
TEST_F(LongHistory, ADamagedChangeAnOpenDidNotReadIsFoundWhenAnUndoComesToIt)
{
    const HistoryLog log = readWhole(history);
    const std::uint64_t damaged = log.marks()[14].at; // the fifteenth change
    {
        std::fstream out(history, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(damaged + 30));
        out.put('\xA5');
    }
    // Every undo down to the change after it.
    for (std::size_t change = 30; change > 15; --change) {
        inOwnOpen(&Session::undo, false);
        ASSERT_TRUE(sameBytes(bytes(), states[change - 1])) << change;
    }
    Session cli;
    cli.open(path, AircraftFile::Access::readWrite, cliProgram);
    EXPECT_THROW(cli.undo(), AircraftError);
    const auto told = cli.takeNotices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(mentions(told[0], "was damaged")) << told[0];
    EXPECT_TRUE(sameBytes(bytes(), states[15])) << "written after the damage";
    EXPECT_TRUE(std::filesystem::exists(history + ".damaged"));
    EXPECT_EQ(std::filesystem::file_size(history), damaged);
    cli.close();
}

TEST_F(LongHistory, ADamagedTailIsSetAsideWhole)
{
    const auto length = std::filesystem::file_size(history);
    const std::string garbage = "this is no record of ours, but garbage";
    std::ofstream(history, std::ios::binary | std::ios::app) << garbage;
    file.open(path);
    const auto told = file.takeNotices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(mentions(told[0], "damaged"));
    EXPECT_EQ(std::filesystem::file_size(history + ".damaged"), length + garbage.size());
    EXPECT_EQ(std::filesystem::file_size(history), length);
    file.undo();
    EXPECT_TRUE(sameBytes(bytes(), states[29]));
}

// The editor and vantorel4-cli at once, each open all along, in a history
// near its bound: each undo takes back the other's newest change, also when
// the other's DONE compacted the history (which is then another file).
TEST_F(HistoryOf, TwoOpensAtOnceEachTakeBackTheOthersChangeAcrossACompaction)
{
    const HistoryOwner owner{sys::fullName(path), file.file().identity().device, file.file().identity().file};
    file.close();
    {
        const std::size_t length = History::limit - 500;
        fillHistory(file.history().fileName(), owner, length);
        samples::writeAircraft(path, before);
        file.open(path);
        Session cli;
        cli.open(path, AircraftFile::Access::readWrite, cliProgram);
        done(file, rowDones[0]);
        const Bytes editors = bytes();
        done(cli, rowDones[1]);
        ASSERT_LT(std::filesystem::file_size(file.history().fileName()), length) << "compacted";
        file.undo();
        EXPECT_TRUE(sameBytes(bytes(), editors)) << length;
        cli.undo();
        EXPECT_TRUE(sameBytes(bytes(), before)) << length;
        EXPECT_TRUE(file.takeNotices().empty());
        EXPECT_TRUE(cli.takeNotices().empty());
        cli.close();
        file.close();
    }
}

} // namespace
