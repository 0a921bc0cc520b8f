/*
 * Checks the table of aircraft file fields: where a row's bytes lie, how a stored integer is
 * shown, and which bytes a typed entry changes or why it is refused. Expected places come from the
 * sample builder's own layout, so the table is measured against a second source. File tests alter
 * a sample in memory, then call open(), which writes it to a temporary folder and finds the
 * landmarks the fields are counted from. Entries pass through planEntry, which yields patches, and
 * file.write, which applies them. Most write tests then close the file and compare it whole, so a
 * stray byte anywhere fails. Positions count from 1 throughout.
 */
#include "error.h"
#include "field_table.h"
#include "little_endian.h"
#include "numbers.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace aircraft;
using namespace testfiles;

namespace {

// The rows no page shows: each is written only with another row.
const std::set<std::string> notShown = {"clearedWithEngines1", "clearedWithEngines2", "overspeedMachB"};

// Where the sample builder's layout puts a field's place.
Position expectedPosition(const std::string& field, const Landmarks& at, int place = 0)
{
    // at() throws for an unknown place number, so a wrong test case fails instead of reading past
    // the list.
    const samples::Place p = samples::placesOf(field).at(static_cast<std::size_t>(place));
    // Horsepower needs two landmarks: its offset is itself counted from the flight base. With a
    // base of 257 and an offset of 2094, the sum is 2351.
    const Position base = p.from == samples::From::flight ? at[Landmark::flightBase]
                          : p.from == samples::From::horsepower
                              ? at[Landmark::flightBase] + at[Landmark::horsepowerOffset]
                              : at[Landmark::colourBase];
    return base + p.offset;
}

// The first place speaks for all of a field's places; EveryRowLiesWhereTheLayoutSays holds the
// width of each place to that of its row.
int expectedBytes(const std::string& field) { return samples::placesOf(field).at(0).bytes; }

// Changes the bytes in memory and nothing on disk, so a test must call it before open() for the
// change to reach the file.
void putField(Bytes& b, const std::string& field, const Landmarks& at, int place, std::int64_t v)
{
    if (expectedBytes(field) == 2)
        put16(b, expectedPosition(field, at, place), v);
    else
        put32(b, expectedPosition(field, at, place), v);
}

std::int64_t getField(const Bytes& b, const std::string& field, const Landmarks& at, int place)
{
    // Positions start at 1 and the vector at 0, hence the subtraction.
    const auto i = static_cast<std::size_t>(expectedPosition(field, at, place) - 1);
    // The cast restores the sign. Bytes 00 F0 combine to 61440, which as a 16-bit integer is the
    // -4096 that colour slots are counted from.
    if (expectedBytes(field) == 2)
        return static_cast<std::int16_t>(b.at(i) | (b.at(i + 1) << 8));
    return static_cast<std::int32_t>(b.at(i) | (b.at(i + 1) << 8) | (b.at(i + 2) << 16) | (b.at(i + 3) << 24));
}

// People know a row by its page's caption, in words; a row no page shows
// has none, so that only the row it is written with is told, and neither
// has a name no row has (a revert of an earlier version recorded "all").
TEST(FieldTable, PeopleKnowEachRowByItsPagesCaption)
{
    // "all" is no row, so its empty name checks the answer for an unknown row; the two rows before
    // it exist but are written only along with another.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"colourSlotD", "Color D"},  {"auxFuel", "Aux Fuel Tanks"}, {"engineCount", "No. of Engines (max=4)"},
        {"gearType", "Gear type"},   {"name", "New Name"},          {"jetThrust", "Thrust (Jets Only)"},
        {"clearedWithEngines1", ""}, {"overspeedMachB", ""},        {"all", ""},
    };
    for (const auto& [row, name] : cases)
        EXPECT_EQ(peopleName(row), name) << row;
    // Ties the two facts together over the whole table: a row lacks a caption exactly when it
    // names the row it is written with.
    for (const FieldLayout& f : fieldTable)
        EXPECT_EQ(peopleName(f.name).empty(), f.with.has_value()) << f.name;
}

TEST(FieldTable, EveryRowLiesWhereTheLayoutSays)
{
    // Three unlike landmarks, so that a row counted from the wrong one lands at a visibly
    // different position.
    const Landmarks at = landmarksAt(1000, 34, 3000);
    std::set<std::string> seen;
    std::set<std::string_view> placesSeen;
    for (const FieldLayout& field : fieldTable) {
        std::string name(field.name);
        SCOPED_TRACE(name);
        ASSERT_TRUE(seen.insert(name).second) << "listed twice";
        // Compares addresses: the lookup must return the table's own row, not an equal one.
        EXPECT_EQ(findField(name), &field);
        if (field.width == Width::text)
            continue; // the name's bytes are the name tests'
        const std::vector<samples::Place> places = samples::placesOf(name);
        // Must stop the test on a mismatch, because the loop below uses the row's count to index
        // the layout's list.
        ASSERT_EQ(field.places, static_cast<int>(places.size()));
        EXPECT_EQ(field.shown != Shown::notShown, !notShown.contains(name));
        for (int place = 0; place < field.places; ++place) {
            EXPECT_EQ(widthBytes(field.width), places[static_cast<std::size_t>(place)].bytes);
            EXPECT_EQ(fieldPosition(field, at, place), expectedPosition(name, at, place)) << "place " << place;
            placesSeen.insert(places[static_cast<std::size_t>(place)].name);
        }
    }
    // The set drops duplicates, so the sizes agree only if the rows between them reach as many
    // distinct places as the layout has. This catches a place that was added to the layout but
    // given no row.
    EXPECT_EQ(placesSeen.size(), samples::layout.size()) << "a place of the layout is no row's";
    EXPECT_EQ(findField("noSuchField"), nullptr);
}

// A default sample, to be changed and opened by each test.
class SampleFile : public testing::Test {
protected:
    // Relies on the order of the members: field is declared ahead of before and so is ready when
    // the sample is built from it. Swapping the two declarations would build from an unconstructed
    // plan.
    SampleFile()
        : before(samples::buildAircraft(field))
    {
    }

    // Sets both file and at, so nothing that needs landmarks may run earlier. Later changes to
    // before do not reach the file on disk.
    void open(const Bytes& bytes)
    {
        file.open(folder.write("T.AIR", bytes));
        at = locateAll(file);
    }
    // Closes first, so that the bytes read back are what the closed file holds and not something
    // still pending in the open one. The file can't be used again without another open.
    Bytes afterClosing()
    {
        file.closeAll();
        return samples::readWholeFile(folder.path("T.AIR"));
    }

    TempFolder folder;
    samples::SamplePlan field;
    Bytes before;
    AircraftFile file;
    // Holds what locateAll found in the opened file, whereas sampleAt holds what the unchanged
    // sample is known to contain. Expected bytes are placed by sampleAt or by literal positions,
    // so a wrongly found landmark shows up as a difference.
    Landmarks at;
    // Where the default sample puts its landmarks.
    Landmarks sampleAt = landmarksAt(257, 2830, 1208);
};

struct ShowCase {
    std::string field;
    std::vector<std::int64_t> stored; // one per place
    std::string text;
};

// GoogleTest finds this overload through the parameter's namespace and uses it to name the case in
// a failure; without it the struct would appear as raw bytes.
void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.field << " \"" << c.text << "\""; }

// SampleFile already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ShownRule : public SampleFile, public testing::WithParamInterface<ShowCase> { };

TEST_P(ShownRule, FormatsTheStoredValue)
{
    const ShowCase& c = GetParam();
    // Fills all the places of the field, since a fuel figure is the sum of two stored halves and
    // one left at its sample value would spoil the total.
    for (std::size_t place = 0; place < c.stored.size(); ++place)
        putField(before, c.field, sampleAt, static_cast<int>(place), c.stored[place]);
    open(before);
    EXPECT_EQ(showField(file, at, byName(c.field)), c.text);
}

// A number that is not negative has a blank where the minus would stand. Mach is the stored value
// over 20480 (16384 gives .8), jet thrust is times 13.67188 (7 gives 95.70316), jet fuel
// consumption is over 512 (768 gives 1.5), and a colour slot adds 4096. A stored 0 shows as 4096
// in slots A and B, but as a single blank in C, E and K. Gear types other than 0 and 256 show an
// empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShownRule,
    testing::Values(ShowCase{"engineCount", {2}, " 2"}, ShowCase{"engineCount", {-120}, "-120"},
                    ShowCase{"mainFuel", {10, 12}, " 22"}, ShowCase{"mainFuel", {32767, 32767}, " 65534"},
                    ShowCase{"auxFuel", {-32768, -32768}, "-65536"}, ShowCase{"auxFuel", {0, 0}, " 0"},
                    ShowCase{"overspeedMach", {16384}, " .8"}, ShowCase{"overspeedMach", {61440}, " 3"},
                    ShowCase{"overspeedMach", {2147483647}, " 104857.599951172"},
                    ShowCase{"fuselageDrag", {270}, " 270"}, ShowCase{"flapsDrag", {140}, " 140"},
                    ShowCase{"gearDrag", {-60}, "-60"}, ShowCase{"flapsLift", {180}, " 180"},
                    ShowCase{"spoilerDrag", {32767}, " 32767"}, ShowCase{"dryWeight", {60000}, " 60000"},
                    ShowCase{"dryWeight", {-70000}, "-70000"}, ShowCase{"gearType", {0}, "FIX"},
                    ShowCase{"gearType", {256}, "RET"}, ShowCase{"gearType", {512}, ""}, ShowCase{"gearType", {1}, ""},
                    ShowCase{"wingArea", {174}, " 174"}, ShowCase{"crashResistance", {20}, " 20"},
                    ShowCase{"rollRate", {80}, " 80"}, ShowCase{"pitchRate", {-32768}, "-32768"},
                    ShowCase{"yawRate", {0}, " 0"}, ShowCase{"jetThrust", {7}, " 95.70316"},
                    ShowCase{"jetThrust", {-1}, "-13.67188"}, ShowCase{"jetFuelConsumption", {768}, " 1.5"},
                    ShowCase{"jetFuelConsumption", {1}, " .001953125"},
                    // Single precision: the double quotient would be 63.998046875.
                    ShowCase{"jetFuelConsumption", {32767}, " 63.99805"}, ShowCase{"horsepower", {180}, " 180"},
                    ShowCase{"colourSlotA", {-4096 + 5}, " 5"}, ShowCase{"colourSlotA", {0}, " 4096"},
                    ShowCase{"colourSlotB", {0}, " 4096"}, ShowCase{"colourSlotC", {0}, " "},
                    ShowCase{"colourSlotD", {-4096 + 9}, " 9"}, ShowCase{"colourSlotE", {0}, " "},
                    ShowCase{"colourSlotK", {0}, " "}, ShowCase{"colourSlotK", {-4096 + 13}, " 13"},
                    ShowCase{"colourSlotJ", {32767}, " 36863"}, ShowCase{"colourSlotF", {-32768}, "-28672"},
                    ShowCase{"colourSlotG", {-4096}, " 0"}));

struct TypedCase {
    std::string field;
    std::vector<std::int64_t> stored; // one per place
    // Empty when the display holds no number: a blank colour slot, a gear type shown as a word, or
    // a row that is not shown.
    std::optional<double> typed;
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.field << " " << c.stored.at(0); }

// Needs no file: typedValue works from the row and the stored integers alone.
class TypedValue : public testing::TestWithParam<TypedCase> { };

// The number a user would type to store these values again.
TEST_P(TypedValue, IsTheShownNumberInFull)
{
    // An exact comparison of doubles, so jet thrust must come back as the full product 7 *
    // 13.67188 and not as a value rounded for display.
    EXPECT_EQ(typedValue(byName(GetParam().field), GetParam().stored), GetParam().typed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypedValue,
    testing::Values(TypedCase{"engineCount", {-120}, -120}, TypedCase{"mainFuel", {10, 12}, 22},
                    TypedCase{"auxFuel", {-32768, -32768}, -65536}, TypedCase{"overspeedMach", {16384}, 0.8},
                    TypedCase{"jetThrust", {7}, 7 * 13.67188}, TypedCase{"jetFuelConsumption", {768}, 1.5},
                    TypedCase{"colourSlotA", {-4096 + 5}, 5}, TypedCase{"colourSlotA", {0}, 4096},
                    // A blank display has no number; the chart's 0 has.
                    TypedCase{"colourSlotC", {0}, std::nullopt}, TypedCase{"colourSlotK", {-4096}, 0},
                    TypedCase{"gearType", {256}, std::nullopt}, TypedCase{"clearedWithEngines1", {3}, std::nullopt}));

TEST_F(SampleFile, EveryColourSlotShowsItsChartNumber)
{
    // Gives the eleven slots A to K the numbers 2 to 12. As no two are alike, a slot that reads
    // its neighbour's place shows the wrong number.
    for (int k = 0; k < 11; ++k)
        putField(before, std::string("colourSlot") + char('A' + k), sampleAt, 0, -4096 + k + 2);
    open(before);
    for (int k = 0; k < 11; ++k)
        EXPECT_EQ(showField(file, at, byName(std::string("colourSlot") + char('A' + k))),
                  ValueText(std::int64_t{k + 2}))
            << "slot " << char('A' + k);
}

struct Stored {
    std::string field;
    int place;
    std::int64_t value;
};

// The stored list must name all the values the entry changes, including those in rows written
// along with the field, because the rest of the file is expected to stay as it was.
struct WriteCase {
    std::string field;
    std::string entry;
    std::vector<Stored> stored;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.field << " \"" << c.entry << "\""; }

class WrittenRule : public SampleFile, public testing::WithParamInterface<WriteCase> { };

// The whole file afterwards is the file before with exactly these values in it.
TEST_P(WrittenRule, ChangesExactlyTheBytesOfItsFields)
{
    const WriteCase& c = GetParam();
    Bytes wanted = before;
    for (const Stored& s : c.stored) {
        // Guards the test itself: if the sample already held the expected value, a write that did
        // nothing would go unnoticed.
        ASSERT_NE(getField(before, s.field, sampleAt, s.place), s.value) << s.field << " already holds the value";
        putField(wanted, s.field, sampleAt, s.place, s.value);
    }
    // Opens the untouched sample; wanted is never written to disk and serves only for the
    // comparison.
    open(before);
    file.write(planEntry(file, byName(c.field), at, c.entry));
    EXPECT_TRUE(sameBytes(afterClosing(), wanted));
}

// Halves round to the even neighbour: 7.5 is stored as 8, but 2.5 as 2 and 174.5 as 174. Fuel is
// halved before rounding, so 21 makes 10.5 and stores 10 twice. One Mach entry feeds two fields
// with different factors: .78 gives 15974.4, stored as 15974, and times 85000 gives 66300. A new
// engine count sets its two companion fields to 0. Blanks inside an entry are dropped, and an
// empty colour entry counts as 0, stored as -4096.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrittenRule,
    testing::Values(
        WriteCase{
            "engineCount", "3", {{"engineCount", 0, 3}, {"clearedWithEngines1", 0, 0}, {"clearedWithEngines2", 0, 0}}},
        WriteCase{
            "engineCount", "5", {{"engineCount", 0, 5}, {"clearedWithEngines1", 0, 0}, {"clearedWithEngines2", 0, 0}}},
        WriteCase{"mainFuel", "21", {{"mainFuel", 0, 10}, {"mainFuel", 1, 10}}},
        WriteCase{"auxFuel", "65534", {{"auxFuel", 0, 32767}, {"auxFuel", 1, 32767}}},
        WriteCase{"overspeedMach", "1", {{"overspeedMach", 0, 20480}, {"overspeedMachB", 0, 85000}}},
        WriteCase{"overspeedMach", ".78", {{"overspeedMach", 0, 15974}, {"overspeedMachB", 0, 66300}}},
        WriteCase{"fuselageDrag", "150", {{"fuselageDrag", 0, 150}}},
        WriteCase{"flapsDrag", "75", {{"flapsDrag", 0, 75}}}, WriteCase{"gearDrag", "33", {{"gearDrag", 0, 33}}},
        WriteCase{"flapsLift", "-12", {{"flapsLift", 0, -12}}},
        WriteCase{"spoilerDrag", "7.5", {{"spoilerDrag", 0, 8}}},
        WriteCase{"dryWeight", "60000", {{"dryWeight", 0, 60000}}},
        WriteCase{"dryWeight", "-2147483648", {{"dryWeight", 0, -2147483648}}},
        WriteCase{"dryWeight", "2147483647", {{"dryWeight", 0, 2147483647}}},
        WriteCase{"gearType", "256", {{"gearType", 0, 256}}}, WriteCase{"wingArea", "174.5", {{"wingArea", 0, 174}}},
        WriteCase{"crashResistance", "1e2", {{"crashResistance", 0, 100}}},
        WriteCase{"rollRate", "-0", {{"rollRate", 0, 0}}}, WriteCase{"pitchRate", " 1 2 ", {{"pitchRate", 0, 12}}},
        WriteCase{"pitchRate", "-32768.5", {{"pitchRate", 0, -32768}}},
        WriteCase{"yawRate", "2.5", {{"yawRate", 0, 2}}}, WriteCase{"jetThrust", "100", {{"jetThrust", 0, 7}}},
        // 30000.52 with the exact constant; a rounded constant gives 30000.48.
        WriteCase{"jetThrust", "410163.5", {{"jetThrust", 0, 30001}}},
        WriteCase{"jetFuelConsumption", "1.5", {{"jetFuelConsumption", 0, 768}}},
        WriteCase{"horsepower", "180", {{"horsepower", 0, 180}}},
        WriteCase{"colourSlotD", "9", {{"colourSlotD", 0, -4096 + 9}}},
        WriteCase{"colourSlotA", "", {{"colourSlotA", 0, -4096}}},
        WriteCase{"colourSlotK", "14", {{"colourSlotK", 0, -4096 + 14}}},
        WriteCase{"colourSlotB", "-1", {{"colourSlotB", 0, -4097}}}));

// The wording is compared in full, so a changed message must be changed here too. The number it
// quotes is the one after scaling and rounding: 65535 halves to 32767.5 and is reported as 32768,
// and 448000 over 13.67188 is about 32767.99 and is also reported as 32768.
struct OverflowCase {
    std::string field;
    std::string entry;
    std::string says; // the whole refusal
};

void PrintTo(const OverflowCase& c, std::ostream* os) { *os << c.field << " \"" << c.entry << "\""; }

class Overflow : public SampleFile, public testing::WithParamInterface<OverflowCase> { };

TEST_P(Overflow, IsRefusedInItsRulesWordsAndLeavesTheFileAsItWas)
{
    open(before);
    try {
        file.write(planEntry(file, byName(GetParam().field), at, GetParam().entry));
        // Reached only if neither planning nor writing threw. It records the failure without
        // ending the test, so the file comparison below still runs.
        ADD_FAILURE() << "no refusal";
    } catch (const AircraftError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().says);
    }
    // Matters most for entries that touch several fields: a Mach of 30000 fits the first field and
    // overflows the second, and the first must not have been written either.
    EXPECT_TRUE(sameBytes(afterClosing(), before));
}

// Every written rule that can overflow, in its own words; "0" always fits.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Overflow, testing::Values(
    OverflowCase{"wingArea", "32767.5",
                 "\"32767.5\" makes 32768, but the field holds -32768 to 32767, so nothing was written"},
    OverflowCase{"wingArea", "-32769",
                 "\"-32769\" makes -32769, but the field holds -32768 to 32767, so nothing was written"},
    OverflowCase{"mainFuel", "65535",
                 "\"65535\" makes each half 32768, but a half holds -32768 to 32767, so nothing was written"},
    // 30000 × 20480 fits 32 bits, 30000 × 85000 does not: neither is written.
    OverflowCase{"overspeedMach", "30000",
                 "\"30000\" times 85000 makes, for the second Mach field, 2550000000, but the field holds "
                 "-2147483648 to 2147483647, so nothing was written"},
    OverflowCase{"overspeedMach", "-104858",
                 "\"-104858\" times 20480 makes -2147491840, but the field holds -2147483648 to 2147483647, so "
                 "nothing was written"},
    OverflowCase{"overspeedMach", "1e305",
                 "\"1e305\" times 20480 makes a number beyond any field, but the field holds -2147483648 to "
                 "2147483647, so nothing was written"},
    OverflowCase{"jetFuelConsumption", "64",
                 "\"64\" times 512 makes 32768, but the field holds -32768 to 32767, so nothing was written"},
    OverflowCase{"jetThrust", "448000",
                 "\"448000\" divided by 13.67188 makes 32768, but the field holds -32768 to 32767, so nothing was "
                 "written"},
    // The fields cleared with the engine count stay as they were too.
    OverflowCase{"engineCount", "40000",
                 "\"40000\" makes 40000, but the field holds -32768 to 32767, so nothing was written"},
    OverflowCase{"dryWeight", "2147483648",
                 "\"2147483648\" makes 2147483648, but the field holds -2147483648 to 2147483647, so nothing was "
                 "written"},
    OverflowCase{"colourSlotA", "-28673",
                 "\"-28673\" less 4096 makes -32769, but the field holds -32768 to 32767, so nothing was written"},
    OverflowCase{"colourSlotC", "36864",
                 "\"36864\" less 4096 makes 32768, but the field holds -32768 to 32767, so nothing was written"},
    OverflowCase{"horsepower", "1e309",
                 "\"1e309\": The number is beyond the range of real numbers (about 1.8E+308), so nothing was "
                 "written"}));
// clang-format on

struct NarrowCase {
    std::string field;
    std::string entry;
    std::optional<std::int64_t> stored; // none: refused
};

void PrintTo(const NarrowCase& c, std::ostream* os) { *os << c.field << " \"" << c.entry << "\""; }

// Rounding to even comes before the range check, which makes the two ends differ. At the top,
// 32767.5 becomes 32768 and is refused; at the bottom, -32768.5 becomes -32768 and is accepted,
// while -32768.51 becomes -32769 and is not.
class Narrowing : public SampleFile, public testing::WithParamInterface<NarrowCase> { };

// The limits are those of the stored integer, reached after rounding.
TEST_P(Narrowing, TakesTheWholeSignedRangeOfTheFieldsWidth)
{
    const NarrowCase& c = GetParam();
    const FieldLayout& row = byName(c.field);
    open(before);
    // Replaces the landmarks found by open(). The patches are examined but not applied, so their
    // positions need not match the sample.
    at = landmarksAt(1000, 34, 3000);
    if (!c.stored) {
        EXPECT_THROW((void)planEntry(file, row, at, c.entry), AircraftError);
        return;
    }
    const std::vector<Patch> patches = planEntry(file, row, at, c.entry);
    // The rows used here have one place and no companion, so a single patch is expected; the lines
    // below index it and depend on this check.
    ASSERT_EQ(patches.size(), 1u);
    EXPECT_EQ(patches[0].at, fieldPosition(row, at));
    // Decodes the patch's own bytes, which checks width, byte order and sign together.
    EXPECT_EQ(readLittleEndian(patches[0].bytes), *c.stored);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Narrowing, testing::Values(
    NarrowCase{"wingArea", "32767", 32767},           NarrowCase{"wingArea", "32767.25", 32767},
    NarrowCase{"wingArea", "32767.5", std::nullopt},  NarrowCase{"wingArea", "32766.5", 32766},
    NarrowCase{"wingArea", "32768", std::nullopt},    NarrowCase{"wingArea", "-32768", -32768},
    NarrowCase{"wingArea", "-32768.5", -32768},       NarrowCase{"wingArea", "-32767.5", -32768},
    NarrowCase{"wingArea", "-32768.51", std::nullopt}, NarrowCase{"wingArea", "-32769", std::nullopt},
    NarrowCase{"wingArea", "0.4", 0},                 NarrowCase{"wingArea", "1e300", std::nullopt},
    NarrowCase{"dryWeight", "2147483647", 2147483647}, NarrowCase{"dryWeight", "2147483646.5", 2147483646},
    NarrowCase{"dryWeight", "-2147483648", -2147483648}, NarrowCase{"dryWeight", "-2147483648.5", -2147483648},
    NarrowCase{"dryWeight", "60000", 60000},          NarrowCase{"dryWeight", "2147483648", std::nullopt},
    NarrowCase{"dryWeight", "2147483647.5", std::nullopt}, NarrowCase{"dryWeight", "-2147483649", std::nullopt}));
// clang-format on

struct ShortFileCase {
    // Counted so that a field at offset n from the base has its first byte inside the file when
    // this is n + 1. A length of 617 therefore ends the file on the first byte of the two-byte
    // field at offset 616.
    std::int64_t lengthFromBase; // the file ends at flightBase + this - 1
    std::string field;
    std::string entry;
};

void PrintTo(const ShortFileCase& c, std::ostream* os) { *os << c.field << " in " << c.lengthFromBase; }

class ShortFile : public SampleFile, public testing::WithParamInterface<ShortFileCase> { };

TEST_P(ShortFile, AWriteReachingPastTheEndIsRefusedWhole)
{
    // The flight marker at 257 stays in the shortened file, so the base is still found and the
    // refusal comes from the missing end.
    before.resize(static_cast<std::size_t>(sampleAt[Landmark::flightBase] + GetParam().lengthFromBase - 1));
    open(before);
    EXPECT_THROW(file.write(planEntry(file, byName(GetParam().field), at, GetParam().entry)), AircraftError);
    // The parts of the entry that do lie inside the file must be unchanged as well: the end has to
    // be checked for all patches before the first is written.
    EXPECT_TRUE(sameBytes(afterClosing(), before));
}

INSTANTIATE_TEST_SUITE_P(Cases, ShortFile,
                         testing::Values(
                             // The count itself fits; the second cleared field does not.
                             ShortFileCase{617, "engineCount", "2"},
                             // overspeedMach fits; overspeedMachB is cut by the end.
                             ShortFileCase{423, "overspeedMach", "1"}, ShortFileCase{2843, "jetFuelConsumption", "1"}));

TEST_F(SampleFile, FixedGearAfterAnUnknownGearType)
{
    // 512 is neither of the two known gear values, so the display starts out empty.
    putField(before, "gearType", sampleAt, 0, 512);
    open(before);
    const FieldLayout& gear = byName("gearType");
    EXPECT_EQ(showField(file, at, gear), "");
    // planField takes the number to store directly, with the entry's text beside it, where
    // planEntry works the number out from the text.
    file.write(planField(gear, at, 0, "0"));
    EXPECT_EQ(showField(file, at, gear), "FIX");
    file.write(planField(gear, at, 256, "256"));
    EXPECT_EQ(showField(file, at, gear), "RET");
}

TEST_F(SampleFile, AReadAfterAWriteShowsTheWrittenValue)
{
    open(before);
    // 21 cannot be split evenly: both halves are stored as 10, so the value read back is 20 and
    // not the number typed.
    file.write(planEntry(file, byName("mainFuel"), at, "21"));
    EXPECT_EQ(showField(file, at, byName("mainFuel")), " 20");
    file.write(planEntry(file, byName("overspeedMach"), at, ".8"));
    EXPECT_EQ(showField(file, at, byName("overspeedMach")), " .8");
}

struct KindCase {
    samples::HorsepowerKind kind;
    std::int64_t offset;
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << "offset " << c.offset; }

class HorsepowerOffset : public SampleFile, public testing::WithParamInterface<KindCase> { };

TEST_P(HorsepowerOffset, HorsepowerIsReadAndWrittenAtTheProbedOffset)
{
    // The sample was already built by the constructor, so a change to the plan has no effect until
    // buildAircraft runs again.
    field.horsepower = GetParam().kind;
    before = samples::buildAircraft(field);
    open(before);
    // Stops here if the probe chose another offset, since the literal position below would then be
    // the wrong place to expect the change.
    ASSERT_EQ(at[Landmark::horsepowerOffset], GetParam().offset);
    EXPECT_EQ(showField(file, at, byName("horsepower")), " 160");
    Bytes wanted = before;
    // Written as 257 plus the offset and not through sampleAt, whose horsepower offset is fixed at
    // 2830 and suits just one of the three kinds.
    put16(wanted, 257 + GetParam().offset, 185);
    file.write(planEntry(file, byName("horsepower"), at, "185"));
    EXPECT_TRUE(sameBytes(afterClosing(), wanted));
}

INSTANTIATE_TEST_SUITE_P(Cases, HorsepowerOffset,
                         testing::Values(KindCase{samples::HorsepowerKind::sim4n, 2094},
                                         KindCase{samples::HorsepowerKind::sim5n, 34},
                                         KindCase{samples::HorsepowerKind::neither, 2830}));

TEST_F(SampleFile, AFlightMarkerAtPosition1PutsTheEngineCountAt205)
{
    field.flightBase = 1;
    before = samples::buildAircraft(field);
    open(before);
    ASSERT_EQ(at[Landmark::flightBase], 1);
    Bytes wanted = before;
    // With the base at 1, offsets 204, 610 and 616 fall on positions 205, 611 and 617: the engine
    // count and the two fields cleared with it.
    put16(wanted, 205, 2);
    put16(wanted, 611, 0);
    put16(wanted, 617, 0);
    file.write(planEntry(file, byName("engineCount"), at, "2"));
    EXPECT_TRUE(sameBytes(afterClosing(), wanted));
}

TEST_F(SampleFile, TheFirstOfTwoFlightMarkersPlacesTheFields)
{
    // The length is given because the marker contains zero bytes; built from the literal alone,
    // the string would end after its first byte.
    putText(before, 100, std::string("\x03\x00\x00\x0C", 4)); // before the sample's own, at 257
    open(before);
    // Only the flight base differs from the default sample. Counting from 100 puts the engine
    // count at 304; counting from the later marker would put it at 461.
    const Landmarks first = landmarksAt(100, 2830, 1208);
    Bytes wanted = before;
    putField(wanted, "engineCount", first, 0, 2);
    putField(wanted, "clearedWithEngines1", first, 0, 0);
    putField(wanted, "clearedWithEngines2", first, 0, 0);
    file.write(planEntry(file, byName("engineCount"), at, "2"));
    EXPECT_TRUE(sameBytes(afterClosing(), wanted));
}

TEST_F(SampleFile, WithoutAFlightMarkerFieldsLieFrom2049)
{
    // Changing one byte is enough to stop the marker from matching, and the rest of the sample
    // keeps its size and content.
    before[257 - 1] = 0x04; // the marker's first byte
    open(before);
    ASSERT_EQ(at[Landmark::flightBase], 2049);
    Bytes wanted = before;
    // The same three offsets as with a marker, now counted from the fallback base, so the engine
    // count lies at 2253.
    put16(wanted, 2049 + 204, 2);
    put16(wanted, 2049 + 610, 0);
    put16(wanted, 2049 + 616, 0);
    file.write(planEntry(file, byName("engineCount"), at, "2"));
    EXPECT_TRUE(sameBytes(afterClosing(), wanted));
}

TEST_F(SampleFile, WithoutAColourMarkerSlotsLieFrom2008)
{
    // Breaks the colour marker at 1201, from which the slots would otherwise be counted starting
    // at 1208.
    before[1201 - 1] = 0x03;
    open(before);
    ASSERT_EQ(at[Landmark::colourBase], 2008);
    Bytes wanted = before;
    // Slot D lies 6 bytes past the colour base, here at 2014, and chart number 5 is stored as
    // -4091.
    put16(wanted, 2008 + 6, -4096 + 5);
    file.write(planEntry(file, byName("colourSlotD"), at, "5"));
    EXPECT_TRUE(sameBytes(afterClosing(), wanted));
}

} // namespace
