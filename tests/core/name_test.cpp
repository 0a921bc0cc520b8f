/*
 * Tests how an aircraft's name is read from and written to its file, and the Windows-1252
 * conversion beneath that. The Name fixture builds a sample in memory, writes it to a temporary
 * folder, opens it and finds where the name ends. Read tests then check the displayed text, while
 * write tests plan a patch, write it, close the file and compare its bytes with an expected copy.
 * Refusals face the same comparison, so a rejected name must leave the file byte for byte as it
 * was. The Cp1252 tests use no file and call the conversion functions directly.
 */
#include "cp1252.h"
#include "error.h"
#include "name_field.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace aircraft;
using namespace testfiles;

namespace {

// A test calls openWith first, because it fills before, file, at and field, which the other
// helpers read. After afterClosing the file is closed, so a test that goes on to another case
// calls openWith again.
class Name : public testing::Test {
protected:
    // Builds and opens a sample whose name field holds these bytes.
    void openWith(const std::string& stored, int capacity)
    {
        samples::SamplePlan plan;
        plan.name = stored;
        plan.capacity = capacity;
        before = samples::buildAircraft(plan);
        reopen();
    }
    // Locates the name's end afresh on each call, so at and field match the bytes just put on
    // disk. A test may also edit before and call this again to open a file with one chosen byte
    // changed.
    void reopen()
    {
        file.open(folder.write("N.AIR", before));
        at = locate(file, {Landmark::nameEnd});
        field.nameEnd = at[Landmark::nameEnd];
    }
    // What the name row's display shows.
    std::string shown() const { return showField(file, at, fieldLayout(FieldId::name)); }
    Bytes afterClosing()
    {
        // Closing comes first so that the comparison is made with the file on disk after the
        // writer has let go of it.
        file.closeAll();
        return samples::readWholeFile(folder.path("N.AIR"));
    }
    // The name's one patch, planned and written as a DONE writes it.
    void writeName(std::string_view typed)
    {
        // The refusal tests wrap this whole helper, so they hold whether the planning or the
        // writing throws.
        const Patch patch = planName(file, field, typed);
        file.write({&patch, 1});
    }

    // Members are destroyed in reverse order, so with folder declared first, file is gone before
    // the folder it was opened from.
    TempFolder folder;
    // The bytes reopen puts on disk, and therefore also the expected contents after a refused
    // write.
    Bytes before;
    AircraftFile file;
    Landmarks at;
    NameField field;
};

TEST_F(Name, TheCapacityRunsFrom9ToTheTerminator)
{
    // Positions count from 1 and the name starts at 9, so 24 bytes fill positions 9 to 32 and the
    // capacity is nameEnd - 8, here 32 - 8 = 24.
    openWith("Kestrel Trainer", 24);
    EXPECT_EQ(field.nameEnd, 32);
    EXPECT_EQ(field.capacity(), 24);
}

struct ReadCase {
    std::string stored; // Windows-1252
    // Bytes between the name's start and its terminator; this may be more than the 24 that are
    // displayed.
    int capacity;
    std::string shown; // UTF-8
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << '"' << c.shown << "\" in " << c.capacity; }

class ReadName : public Name, public testing::WithParamInterface<ReadCase> { };

TEST_P(ReadName, ShowsAtMost24BytesUpToTheFirstZero)
{
    openWith(GetParam().stored, GetParam().capacity);
    EXPECT_EQ(shown(), GetParam().shown);
}

// The 30-byte name is cut after X, its 24th letter, although the field holds all of it. "Short"
// fills its field exactly, so only the terminator stops it. "Ab\0cd" is given with its length of
// 5, since a plain literal would end at the zero and never test it. Trailing spaces are shown, not
// trimmed.
INSTANTIATE_TEST_SUITE_P(Cases, ReadName,
                         testing::Values(ReadCase{"Kestrel Trainer", 24, "Kestrel Trainer"},
                                         ReadCase{"Hawk" + std::string(20, ' '), 24, "Hawk" + std::string(20, ' ')},
                                         ReadCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 30, "ABCDEFGHIJKLMNOPQRSTUVWX"},
                                         ReadCase{"Short", 5, "Short"}, ReadCase{std::string("Ab\0cd", 5), 24, "Ab"},
                                         ReadCase{"", 24, ""},
                                         ReadCase{"Caf\xE9 \x80 \x9F", 24, "Caf\u00E9 \u20AC \u0178"}));

struct WriteCase {
    int capacity;
    std::string typed; // UTF-8
    std::string stored; // the whole field afterwards, Windows-1252
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << '"' << c.typed << "\" in " << c.capacity; }

class WriteName : public Name, public testing::WithParamInterface<WriteCase> { };

TEST_P(WriteName, StoresTheNameAndSpacesUpToTheEnd)
{
    const WriteCase& c = GetParam();
    // Filling the field with x makes any byte the write misses visible: after "Hawk" in 24 bytes
    // there must be 20 spaces and no x left.
    openWith(std::string(static_cast<std::size_t>(c.capacity), 'x'), c.capacity);
    // Starting from a copy of the whole file means a change outside the name fails the test too.
    Bytes wanted = before;
    putText(wanted, 9, c.stored);
    writeName(c.typed);
    EXPECT_TRUE(sameBytes(afterClosing(), wanted));
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteName,
                         testing::Values(WriteCase{24, "Hawk", "Hawk" + std::string(20, ' ')},
                                         WriteCase{24, "", std::string(24, ' ')},
                                         WriteCase{24, "Skyline Twinjet Airliner", "Skyline Twinjet Airliner"},
                                         WriteCase{5, "Cr\u00E8me", "Cr\xE8me"},
                                         WriteCase{24, "Caf\u00E9 \u20AC", "Caf\xE9 \x80" + std::string(18, ' ')},
                                         WriteCase{1, "Q", "Q"},
                                         // Composed before anything is counted or refused.
                                         WriteCase{24, "Cafe\u0301", "Caf\xE9" + std::string(20, ' ')},
                                         WriteCase{5, "Cre\u0300me", "Cr\xE8me"}));

TEST_F(Name, ANameLongerThanTheFieldIsRefused)
{
    // Each name is one byte too long once converted: 25 for 24, and 6 for 5. The name must be
    // refused, not cut to fit.
    for (auto [capacity, typed] : {std::pair{24, std::string(25, 'L')}, std::pair{5, std::string("Cr\u00E8mes")}}) {
        openWith("Kept", capacity);
        EXPECT_THROW(writeName(typed), AircraftError) << typed;
        EXPECT_TRUE(sameBytes(afterClosing(), before)) << typed;
    }
}

struct Unstorable {
    std::string typed; // UTF-8, or not
    std::string named; // as the refusal names the characters
};

void PrintTo(const Unstorable& c, std::ostream* os) { *os << c.named; }

class UnstorableName : public Name, public testing::WithParamInterface<Unstorable> { };

TEST_P(UnstorableName, IsRefusedNamingItsCharactersAndNothingIsWritten)
{
    openWith("Kept", 24);
    // A try block instead of EXPECT_THROW, because the message itself is checked. If nothing is
    // thrown, ADD_FAILURE records it and the byte comparison below still runs.
    try {
        writeName(GetParam().typed);
        ADD_FAILURE() << "written";
    } catch (const AircraftError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().named), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("not written"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(sameBytes(afterClosing(), before));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, UnstorableName, testing::Values(
    Unstorable{"Jet \u65E5\u672C\u65E5", "\"\u65E5\" (U+65E5) or \"\u672C\" (U+672C)"}, // each once
    Unstorable{"Jet \U0001F600", "(U+1F600)"},
    Unstorable{"x\u0301", "(U+0301)"}, // no character of Windows-1252 is x with an acute
    Unstorable{"\u0301e", "(U+0301)"}, // a mark before its letter
    Unstorable{"a\tb", "control character U+0009"},
    Unstorable{"a\x7F", "control character U+007F"},
    Unstorable{"a\u0081", "control character U+0081"}, // a byte Windows-1252 leaves unassigned
    Unstorable{"a\xFF" "b", "(U+FFFD)"}));
// clang-format on

// What Unicode's composition (NFC) makes of each text, where that is a
// character of Windows-1252, and the texts it leaves as they are.
TEST(Cp1252, ComposesAsUnicodeDoesWhatItCanHold)
{
    // clang-format off
    const std::pair<std::string, std::string> cases[] = {
        {"Cafe\u0301", "Caf\u00E9"}, {"A\u0300", "\u00C0"}, {"y\u0301", "\u00FD"}, {"I\u0302", "\u00CE"},
        {"n\u0303", "\u00F1"}, {"Y\u0308", "\u0178"}, {"y\u0308", "\u00FF"}, {"a\u030A", "\u00E5"},
        {"S\u030C", "\u0160"}, {"z\u030C", "\u017E"}, {"C\u0327", "\u00C7"},
        {"e\u0341", "\u00E9"}, // a mark that is canonically another
        {"\u212B", "\u00C5"}, {"\u212A", "K"}, {"\u037E", ";"}, {"\u1FFD", "\u00B4"},
        {"u\u0308u\u0308", "\u00FC\u00FC"},
        // Left as they are.
        {"e\u0301\u0301", "\u00E9\u0301"}, {"\u0301e", "\u0301e"}, {"\u00E9\u0301", "\u00E9\u0301"},
        {"x\u0301", "x\u0301"}, {"e\u0323", "e\u0323"}, {"c\u0301", "c\u0301"}, {"e\xFF\u0301", "e\xFF\u0301"},
        {"\xC3\u0301", "\xC3\u0301"}, {"", ""}, {"Kestrel \u65E5", "Kestrel \u65E5"},
    };
    // clang-format on
    for (const auto& [typed, composed] : cases)
        EXPECT_EQ(composedForCp1252(typed), composed) << typed;
}

TEST(Cp1252, ItsCharactersAreStorableInAName)
{
    EXPECT_TRUE(unstorableCharacters("Caf\u00E9 \u20AC \u0178 ?! ~").empty());
}

TEST_F(Name, NoNameIsWrittenWithoutATerminator)
{
    openWith("Kestrel Trainer", 24);
    file.closeAll();
    // Position 33 follows the last name byte at 32; the index is one less because Bytes counts
    // from 0.
    before[33 - 1] = 0x01; // the terminator's first byte
    reopen();
    // Zero means no end was found. The checks below rest on that, so the test stops here if it
    // fails; the capacity then comes out as 0 - 8 = -8, and a negative capacity must be refused.
    ASSERT_EQ(field.nameEnd, 0);
    EXPECT_EQ(field.capacity(), -8);
    EXPECT_EQ(shown(), "");
    EXPECT_THROW(writeName("New"), AircraftError);
    EXPECT_TRUE(sameBytes(afterClosing(), before));
}

TEST(Cp1252, EveryByteReadsBackAsItself)
{
    // An int counter can reach 256 and end the loop, which an 8-bit one could not. The range takes
    // in the bytes Windows-1252 leaves unassigned, such as 0x81, which must survive the round trip
    // as well.
    for (int b = 1; b < 256; ++b) {
        std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(toCp1252(fromCp1252(byte)), byte) << "byte " << b;
    }
}

TEST(Cp1252, MapsTheCharactersOfItsUpperHalf)
{
    // clang-format off
    const std::pair<std::string, std::string> cases[] = {
        {"\u20AC", "\x80"}, {"\u201A", "\x82"}, {"\u0152", "\x8C"}, {"\u017D", "\x8E"}, {"\u2122", "\x99"},
        {"\u017E", "\x9E"}, {"\u0178", "\x9F"}, {"\u00A0", "\xA0"}, {"\u00E9", "\xE9"}, {"\u00FF", "\xFF"},
    };
    // clang-format on
    for (const auto& [utf8, byte] : cases) {
        EXPECT_EQ(toCp1252(utf8), byte) << utf8;
        EXPECT_EQ(fromCp1252(byte), utf8) << utf8;
    }
}

TEST(Cp1252, CharactersWithoutACounterpartBecomeQuestionMarks)
{
    EXPECT_EQ(toCp1252("\u0100"), "?");
    EXPECT_EQ(toCp1252("a\U0001F600b"), "a?b");
    // Byte 0x80 is the euro sign in Windows-1252, so U+0080 must not be passed through as that
    // byte.
    EXPECT_EQ(toCp1252("\u0080"), "?");
    EXPECT_EQ(toCp1252("\u3042\u3044"), "??");
    EXPECT_EQ(toCp1252("\xFF"), "?"); // not UTF-8 at all
    // Overlong forms of '@' and of a zero byte are not characters either.
    EXPECT_EQ(toCp1252("\xC1\x80"), "?");
    EXPECT_EQ(toCp1252("\xF0\x80\x80\x80"), "?");
    // A sequence cut short: one mark, and the character after it kept.
    EXPECT_EQ(toCp1252("\xE2\x82"
                       "A"),
              "?A");
}

} // namespace
