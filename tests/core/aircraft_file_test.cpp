/*
 * Tests AircraftFile against real files in temporary folders: what open() refuses, what reads give
 * at and past the end, which writes are taken, and what happens when the name comes to lead
 * elsewhere. The usual path is to lay down bytes that differ by position, act through an
 * AircraftFile, then read the file back independently and compare it with the expected bytes.
 * Small helpers turn a value into a single patch, or an open into its error text. Two
 * parameterised suites replace or remove the open file by way of function pointers, and skip where
 * the system forbids that or wine cannot notice it.
 */
#include "aircraft_file.h"
#include "error.h"
#include "little_endian.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <span>
#include <string>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace aircraft;
using namespace testfiles;

namespace {

// One patch, as the program makes every write: a value of `width` bytes,
// low byte first, or bytes as they are.
void writeValue(AircraftFile& file, Position p, std::int64_t v, std::size_t width)
{
    // Parentheses matter here: Bytes(width) is that many zero bytes, and their number tells
    // putLittleEndian how much of the value to store. For -2 in two bytes that is FE FF.
    Patch patch{p, Bytes(width)};
    putLittleEndian(patch.bytes, v);
    file.write({&patch, 1});
}

void writeInt16(AircraftFile& file, Position p, std::int16_t v) { writeValue(file, p, v, 2); }
void writeInt32(AircraftFile& file, Position p, std::int32_t v) { writeValue(file, p, v, 4); }

void writeBytes(AircraftFile& file, Position p, const Bytes& bytes)
{
    // The bytes go in as given, in the order given, so a test can write lengths other than two and
    // four.
    const Patch patch{p, bytes};
    file.write({&patch, 1});
}

#ifdef _WIN32
// Wine's ntdll exports this function and Windows' own does not, so finding it tells the two apart
// at run time.
bool underWine() { return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr; }
#else
// Defined on other systems too, so that the tests shared by all of them can ask without an #ifdef
// of their own.
constexpr bool underWine() { return false; }
#endif

// Bytes that tell their positions apart.
Bytes numbered(std::size_t n)
{
    // The values run 1, 8, 15, 22 and so on, modulo 256. As 7 is odd, 256 bytes pass before the
    // sequence repeats, and the first zero comes only at index 73 (73 * 7 + 1 = 512). A file of 64
    // bytes therefore holds no zero, and zeros read past its end cannot be mistaken for its
    // content.
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return b;
}

// The AircraftError that opening the file raises; empty when none.
std::string openError(const std::string& path)
{
    AircraftFile file;
    // Only AircraftError is caught: an exception of another type leaves this function and fails
    // the test that called it.
    try {
        file.open(path);
    } catch (const AircraftError& e) {
        return e.what();
    }
    return {};
}

TEST(AircraftFileOpen, RefusesMissingFilesAndCreatesNothing)
{
    TempFolder folder;
    std::string path = folder.path("GONE.AIR");
    std::string error = openError(path);
    // This one search also covers an open that succeeds: the error is then empty, and no path is
    // found in an empty string.
    EXPECT_NE(error.find(path), std::string::npos) << "error: \"" << error << "\"";
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(AircraftFileOpen, RefusesFoldersAndEmptyFilesNamingThem)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.path("FOLDER.AIR"));
    folder.write("EMPTY.AIR", {});
    for (std::string name : {"FOLDER.AIR", "EMPTY.AIR"}) {
        std::string error = openError(folder.path(name));
        EXPECT_NE(error.find(folder.path(name)), std::string::npos) << name << " error: \"" << error << "\"";
    }
    // The refusal must not have written anything into the empty file either.
    EXPECT_EQ(std::filesystem::file_size(folder.path("EMPTY.AIR")), 0u);
}

// There is no name to look for in the message, so the test asks only that there be one.
TEST(AircraftFileOpen, RefusesAnEmptyName) { EXPECT_FALSE(openError("").empty()); }

#ifdef _WIN32
// Windows refuses to open a file with the read-only attribute for writing.
TEST(AircraftFileOpen, RefusesReadOnlyFilesNamingThem)
{
    if (underWine())
        GTEST_SKIP() << "wine keeps the read-only attribute as Unix permissions, which the superuser passes";
    TempFolder folder;
    std::string path = folder.write("LOCKED.AIR", numbered(64));
    using std::filesystem::perms;
    // On Windows, taking away the write permissions sets the file's read-only attribute.
    std::filesystem::permissions(path, perms::owner_write | perms::group_write | perms::others_write,
                                 std::filesystem::perm_options::remove);
    std::string error = openError(path);
    EXPECT_NE(error.find(path), std::string::npos) << "error: \"" << error << "\"";
    EXPECT_TRUE(sameBytes(samples::readWholeFile(path), numbered(64)));
    // Writable again, so that the folder can be removed: Windows deletes no read-only file.
    std::filesystem::permissions(path, perms::owner_write, std::filesystem::perm_options::add);
}
#else
// The superuser may write to any file, so the refusal is checked in a child
// process that has given up its privileges.
TEST(AircraftFileOpen, RefusesReadOnlyFilesNamingThem)
{
    TempFolder folder;
    std::string path = folder.write("LOCKED.AIR", numbered(64));
    ::chmod(path.c_str(), 0444);
    ::chmod(folder.root().c_str(), 0755);
    // The child's exit code tells what happened: 3 when the privileges could not be given up, 1
    // when a check failed, 0 when all held. The group goes before the user, since a process that
    // is no longer the superuser may not change its group. The modes set above let the child pass
    // through the folder and read the file, so the read-only open must succeed: bytes 1 and 8 make
    // 0x0801, which is not zero.
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                std::_Exit(3);
            std::string error = openError(path);
            std::cerr << "error: " << error;
            AircraftFile reader;
            reader.open(path, AircraftFile::Access::readOnly);
            std::_Exit(!error.empty() && error.find(path) != std::string::npos && reader.readInt16(1) != 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "error: .*LOCKED.AIR.*: it can be read but not written");
    EXPECT_TRUE(sameBytes(samples::readWholeFile(path), numbered(64)));
}
#endif

TEST(AircraftFileOpen, ForReadingOnlyRefusesEveryWrite)
{
    TempFolder folder;
    std::string path = folder.write("SHOWN.AIR", numbered(64));
    AircraftFile file;
    file.open(path, AircraftFile::Access::readOnly);
    EXPECT_FALSE(file.isWritable());
    // Positions count from 1, so position 2 is index 1 of the numbered bytes: 8, then 15.
    EXPECT_EQ(file.readBytes(2, 2), (Bytes{8, 15}));
    const Patch patch{1, {9}};
    EXPECT_THROW(file.write({&patch, 1}), AircraftError);
    EXPECT_THROW(writeInt16(file, 3, 5), AircraftError);
    file.closeAll();
    // Compared after closing, so that a write merely put off until then would show as well.
    EXPECT_TRUE(sameBytes(samples::readWholeFile(path), numbered(64)));
}

#ifndef _WIN32
// A pipe with no writer would hold a plain open up for ever, and a read
// from it would take bytes meant for another program.
TEST(AircraftFileOpen, RefusesAPipeWithoutWaitingOnIt)
{
    TempFolder folder;
    std::string path = folder.path("PIPE.AIR");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // Both ways are tried because the system treats them differently: opening a pipe for reading
    // alone waits for a writer, while Linux opens one for reading and writing at once.
    for (auto access : {AircraftFile::Access::readWrite, AircraftFile::Access::readOnly}) {
        AircraftFile file;
        try {
            file.open(path, access);
            // ADD_FAILURE does not return from the test, so the second access is still tried when
            // the first goes wrong.
            ADD_FAILURE() << "a pipe was opened";
        } catch (const AircraftError& e) {
            EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
        }
    }
}
#endif

TEST(AircraftFileReads, AreLittleEndianSignedAndOneBased)
{
    TempFolder folder;
    Bytes b = numbered(64);
    // Positions 1 and 2 hold FE FF, 3 to 6 hold 78 56 34 12, and 7 to 10 hold FF; the bytes from
    // 11 on stay numbered.
    putText(b, 1, "\xFE\xFF\x78\x56\x34\x12\xFF\xFF\xFF\xFF");
    AircraftFile file;
    file.open(folder.write("A.AIR", b));
    EXPECT_EQ(file.readInt16(1), -2);
    EXPECT_EQ(file.readInt32(3), 0x12345678);
    EXPECT_EQ(file.readInt32(7), -1);
    // A value may start at any position: FF at 2 and 78 at 3 give 0x78FF, across the two values
    // checked above.
    EXPECT_EQ(file.readInt16(2), static_cast<std::int16_t>(0x78FF));
    EXPECT_EQ(file.readBytes(11, 3), (Bytes{b[10], b[11], b[12]}));
}

TEST(AircraftFileReads, PastTheEndYieldZeros)
{
    TempFolder folder;
    Bytes b = numbered(10);
    AircraftFile file;
    file.open(folder.write("SHORT.AIR", b));
    // Only the low byte lies in the file, so the missing high byte counts as zero: 64 + 0 * 256 =
    // 64.
    EXPECT_EQ(file.readInt16(10), b[9]);
    EXPECT_EQ(file.readInt32(9), b[8] | (b[9] << 8));
    EXPECT_EQ(file.readBytes(8, 6), (Bytes{b[7], b[8], b[9], 0, 0, 0}));
    EXPECT_EQ(file.readInt32(11), 0);
    EXPECT_EQ(file.readInt16(5000), 0);
}

// The view of the bytes held is what the reads give, zeros past the end,
// and follows the file's writes and the reads of it again.
TEST(AircraftFileReads, FirstBytesAreWhatTheReadsGive)
{
    TempFolder folder;
    const Bytes b = numbered(64);
    const std::string path = folder.write("VIEW.AIR", b);
    AircraftFile file;
    file.open(path);
    // Taken once and used again after the write and the refresh, so the view must stay valid
    // through both and show their results.
    const std::span<const std::uint8_t> held = file.firstBytes();
    ASSERT_EQ(held.size(), AircraftFile::cachedBytes);
    EXPECT_EQ(Bytes(held.begin(), held.begin() + 64), b);
    EXPECT_EQ(held[64], 0);
    writeInt16(file, 3, -2);
    EXPECT_EQ(held[2], 0xFE);
    // Cut short by another program: what lay past the new end reads as zeros.
    std::filesystem::resize_file(path, 10);
    // Index 20 held 141 before the cut, so the zero found there below shows that stale bytes were
    // cleared.
    file.refresh();
    EXPECT_EQ(file.readBytes(9, 4), (Bytes{b[8], b[9], 0, 0}));
    EXPECT_EQ(held[20], 0);
}

// Beyond the bytes held in memory the file itself is read.
TEST(AircraftFileReads, ReachTheWholeOfALongFile)
{
    TempFolder folder;
    const std::size_t n = AircraftFile::cachedBytes + 2000;
    Bytes b = numbered(n);
    AircraftFile file;
    file.open(folder.write("LONG.AIR", b));
    // Eight bytes from here take the last three held in memory and the first five beyond them, so
    // one read must join both sources without a gap.
    const Position straddling = AircraftFile::cachedBytes - 2;
    EXPECT_EQ(file.readBytes(straddling, 8), Bytes(b.begin() + straddling - 1, b.begin() + straddling + 7));
    // Six bytes are left from n - 5 to n; the other four are zeros, as at the end of a short file.
    EXPECT_EQ(file.readBytes(n - 5, 10),
              (Bytes{b[n - 6], b[n - 5], b[n - 4], b[n - 3], b[n - 2], b[n - 1], 0, 0, 0, 0}));
    writeInt16(file, n - 1, -2);
    EXPECT_EQ(file.readInt16(n - 1), -2);
}

TEST(AircraftFileWrites, ChangeOnlyTheirBytesAndTheLaterWins)
{
    TempFolder folder;
    Bytes b = numbered(64);
    std::string path = folder.write("W.AIR", b);
    AircraftFile file;
    file.open(path);
    // Positions 20 to 23 become 44 33 22 11. The next write makes 22 and 23 FE FF, and the one
    // after makes 19 and 20 AA BB. What stands from 19 on is AA BB 33 FE FF, so the four bytes at
    // 20 read as 0xFFFE33BB.
    writeInt32(file, 20, 0x11223344);
    writeInt16(file, 22, -2);
    writeBytes(file, 19, Bytes{0xAA, 0xBB});
    // Positions 63 and 64: the last place where a two-byte value still fits.
    writeInt16(file, 64 - 1, 0x0102);
    putText(b, 19, "\xAA\xBB\x33\xFE\xFF");
    put16(b, 63, 0x0102);
    EXPECT_EQ(file.readInt32(20), static_cast<std::int32_t>(0xFFFE33BB));
    // Another reader sees every write before the file is closed.
    EXPECT_TRUE(sameBytes(samples::readWholeFile(path), b));
    AircraftFile second;
    second.open(path);
    EXPECT_EQ(second.readInt16(22), -2);
    second.closeAll();
    file.closeAll();
    EXPECT_TRUE(sameBytes(samples::readWholeFile(path), b));
}

TEST(AircraftFileWrites, PastTheEndAreRefusedWhole)
{
    TempFolder folder;
    const Bytes b = numbered(64);
    std::string path = folder.write("END.AIR", b);
    AircraftFile file;
    file.open(path);
    // The first byte would fit and the second would not. Neither may be written, which the reads
    // and the comparison below confirm.
    EXPECT_THROW(writeInt16(file, 64, 1), AircraftError);
    EXPECT_THROW(writeInt32(file, 62, 1), AircraftError);
    EXPECT_THROW(writeBytes(file, 60, Bytes(6, 0xEE)), AircraftError);
    EXPECT_THROW(writeInt16(file, 65, 1), AircraftError);
    // Positions begin at 1, so 0 lies before the file and is refused like a place past its end.
    EXPECT_THROW(writeInt16(file, 0, 1), AircraftError);
    EXPECT_EQ(file.readBytes(60, 5), (Bytes{b[59], b[60], b[61], b[62], b[63]}));
    file.closeAll();
    EXPECT_TRUE(sameBytes(samples::readWholeFile(path), b));
}

// Another program moves the file away from its name while it is open: a
// write goes neither to the file now elsewhere nor to a file at the name,
// and creates none.
struct Moved {
    // Becomes part of the test's name, so it may hold only characters that GoogleTest allows
    // there.
    const char* what;
    void (*move)(const TempFolder&);
    // False for a move that wine hides from the program holding the file open; the test is then
    // skipped under wine.
    bool wineTellsIt = true;
};

class AircraftFileMoved : public testing::TestWithParam<Moved> { };

std::map<std::string, Bytes> folderContents(const TempFolder& folder)
{
    // Keyed by file name, so that a file created, removed or renamed shows as a difference, not
    // only changed bytes. What is not a regular file is listed with no bytes.
    std::map<std::string, Bytes> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder.root()))
        out[entry.path().filename().string()]
            = entry.is_regular_file() ? samples::readWholeFile(entry.path()) : Bytes();
    return out;
}

TEST_P(AircraftFileMoved, WritesAreRefusedWhole)
{
    if (underWine() && !GetParam().wineTellsIt)
        GTEST_SKIP() << "wine keeps the name of a deleted open file until it is closed, and says nothing of it";
    TempFolder folder;
    AircraftFile file;
    file.open(folder.write("A.AIR", numbered(64)));
    // Written for every case, though only the replacement renames it into place; in the others it
    // must stay untouched.
    folder.write("NEW.AIR", Bytes(64, 0x42));
    try {
        GetParam().move(folder);
    } catch (const std::filesystem::filesystem_error& e) {
        GTEST_SKIP() << "this system lets no other program do that to an open file: " << e.what();
    }
    // Taken after the move, so that any difference found later comes from the refused write or
    // from closing.
    const auto before = folderContents(folder);
    EXPECT_THROW(writeInt16(file, 10, 7), AircraftError);
    file.closeAll();
    EXPECT_EQ(folderContents(folder), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AircraftFileMoved,
    testing::Values(
        Moved{"Renamed", [](const TempFolder& f) { std::filesystem::rename(f.path("A.AIR"), f.path("MOVED.AIR")); }},
        Moved{"Deleted", [](const TempFolder& f) { std::filesystem::remove(f.path("A.AIR")); }, false},
        // As editors save: a new file renamed over the old name.
        Moved{"Replaced", [](const TempFolder& f) { std::filesystem::rename(f.path("NEW.AIR"), f.path("A.AIR")); }}),
    [](const testing::TestParamInfo<Moved>& test) { return test.param.what; });

// A save by replacement, followed: reopen() leads reads and writes to the new
// file at the name, and the file replaced (kept here under a second name) is
// not written again.
TEST(AircraftFileReopen, FollowsANewFileAtTheName)
{
    TempFolder folder;
    AircraftFile file;
    file.open(folder.write("A.AIR", numbered(64)));
    // Leaves a change in the file about to be replaced, so that reopen() has something to bring to
    // disk before it lets go of it.
    writeInt16(file, 3, 0x1111);
    try {
        // The rename below takes the only other name from the old file; this link keeps it within
        // reach, to show that it is not written again.
        std::filesystem::create_hard_link(folder.path("A.AIR"), folder.path("KEPT.AIR"));
        folder.write("NEW.AIR", Bytes(64, 0x42));
        std::filesystem::rename(folder.path("NEW.AIR"), folder.path("A.AIR"));
    } catch (const std::filesystem::filesystem_error& e) {
        GTEST_SKIP() << "this system lets no other program do that to an open file: " << e.what();
    }
    const Bytes kept = samples::readWholeFile(folder.path("KEPT.AIR"));
    // What was written to the file replaced is synced without a word.
    const std::optional<std::string> unsaved = file.reopen();
    // GoogleTest evaluates the streamed part only when the check fails, which is when there is a
    // text to dereference.
    EXPECT_FALSE(unsaved) << *unsaved;
    // The new file holds 0x42 throughout; the old one would give 64 and 71 at positions 10 and 11.
    EXPECT_EQ(file.readInt16(10), 0x4242);
    writeInt16(file, 10, 7);
    file.closeAll();
    Bytes expected(64, 0x42);
    expected[9] = 7;
    expected[10] = 0;
    EXPECT_TRUE(sameBytes(samples::readWholeFile(folder.path("A.AIR")), expected));
    EXPECT_TRUE(sameBytes(samples::readWholeFile(folder.path("KEPT.AIR")), kept));
}

// A name that leads nowhere, or to a file no open takes: reopen() refuses,
// and the file replaced stays the open one, to which nothing is written.
struct Unopenable {
    const char* what;
    void (*replace)(const TempFolder&);
    bool wineTellsIt = true;
};

class AircraftFileReopenRefused : public testing::TestWithParam<Unopenable> { };

TEST_P(AircraftFileReopenRefused, KeepsTheFileReplacedAndWritesNothing)
{
    if (underWine() && !GetParam().wineTellsIt)
        GTEST_SKIP() << "wine keeps the name of a deleted open file until it is closed, and says nothing of it";
    TempFolder folder;
    AircraftFile file;
    const Bytes opened = numbered(64);
    file.open(folder.write("A.AIR", opened));
    try {
        GetParam().replace(folder);
    } catch (const std::filesystem::filesystem_error& e) {
        GTEST_SKIP() << "this system lets no other program do that to an open file: " << e.what();
    }
    const auto before = folderContents(folder);
    try {
        // The returned value is of no interest: a refusal comes as an exception, and returning at
        // all fails the test on the next line.
        static_cast<void>(file.reopen());
        FAIL() << "a file no open takes was opened";
    } catch (const AircraftError& e) {
        EXPECT_NE(std::string(e.what()).find("A.AIR"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(file.isOpen());
    // Reads still give the old file's bytes, while the write below is refused because the name no
    // longer leads to that file.
    EXPECT_EQ(file.readBytes(1, 64), opened);
    EXPECT_THROW(writeInt16(file, 10, 7), AircraftError);
    file.closeAll();
    EXPECT_EQ(folderContents(folder), before);
}

// The two cases that remove the file outright are the ones marked as hidden by wine; the empty
// file is renamed over the name instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, AircraftFileReopenRefused,
    testing::Values(Unopenable{"Deleted", [](const TempFolder& f) { std::filesystem::remove(f.path("A.AIR")); }, false},
                    Unopenable{"ReplacedByAnEmptyFile",
                               [](const TempFolder& f) {
                                   f.write("NEW.AIR", Bytes());
                                   std::filesystem::rename(f.path("NEW.AIR"), f.path("A.AIR"));
                               }},
                    Unopenable{"ReplacedByAFolder",
                               [](const TempFolder& f) {
                                   std::filesystem::remove(f.path("A.AIR"));
                                   std::filesystem::create_directory(f.path("A.AIR"));
                               },
                               false}),
    [](const testing::TestParamInfo<Unopenable>& test) { return test.param.what; });

TEST(AircraftFileWrites, TheRefusalSaysWhy)
{
    TempFolder folder;
    std::string path = folder.write("END.AIR", numbered(64));
    AircraftFile file;
    file.open(path);
    try {
        writeInt32(file, 62, 1);
        FAIL() << "a write past the end was taken";
    } catch (const AircraftError& e) {
        EXPECT_NE(std::string(e.what()).find("END.AIR"), std::string::npos) << e.what();
        // The search minds case, so the END of the file's own name does not satisfy it.
        EXPECT_NE(std::string(e.what()).find("end"), std::string::npos) << e.what();
    }
}

TEST(AircraftFileClose, OpenAndCloseLeaveTheFileAsItWas)
{
    TempFolder folder;
    const Bytes b = numbered(6144);
    std::string path = folder.write("SAME.AIR", b);
    AircraftFile file;
    file.open(path);
    EXPECT_TRUE(file.isOpen());
    // The bytes are widened to unsigned before shifting because the top one, b[102], is 203:
    // shifted by 24 it reaches the sign bit, and the value comes out negative.
    EXPECT_EQ(file.readInt32(100),
              static_cast<std::int32_t>(std::uint32_t{b[99]} | std::uint32_t{b[100]} << 8 | std::uint32_t{b[101]} << 16
                                        | std::uint32_t{b[102]} << 24));
    // The range runs to position 6499, past the end at 6144, and still gives the full count asked
    // for.
    EXPECT_EQ(file.readBytes(6000, 500).size(), 500u);
    file.closeAll();
    EXPECT_FALSE(file.isOpen());
    file.closeAll(); // nothing open: nothing happens
    EXPECT_TRUE(sameBytes(samples::readWholeFile(path), b));
}

TEST(AircraftFileClose, AnotherFileCanBeOpenedAfterwards)
{
    TempFolder folder;
    Bytes first = numbered(32);
    Bytes second(32, 0x42);
    AircraftFile file;
    file.open(folder.write("ONE.AIR", first));
    file.closeAll();
    file.open(folder.write("TWO.AIR", second));
    // The first file would give 1 and 8 here, so nothing held from it may outlast closeAll().
    EXPECT_EQ(file.readBytes(1, 2), (Bytes{0x42, 0x42}));
    EXPECT_EQ(file.name(), folder.path("TWO.AIR"));
}

} // namespace
