/*
 * Tests the four landmark searches at the edges of their windows. Each case places a few byte
 * strings on neutral filler, and the Search fixture writes the result to a temporary file, opens
 * it and asks locate() for one landmark. Both the position and the found flag are checked, since a
 * default can equal a position that a match would give. Every search has its own fixture class, so
 * that it can have its own table of cases.
 */
#include "landmarks.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace aircraft;
using namespace testfiles;

namespace {

// A file of neutral bytes with the given texts placed in it.
struct Placed {
    // Counted from 1, like the positions the core returns.
    Position at;
    std::string bytes;
};

struct SearchCase {
    std::string what;
    std::vector<Placed> placed;
    // What locate() returns, which is often not where the bytes were placed: the name's end lies
    // before its terminator, and the horsepower offset does not depend on the text's position.
    std::int64_t expected;
    bool found; // false: the search fell back to its default, which may equal a found position
    // Long enough to reach past every window. Cases that give a smaller length test a search that
    // meets the end of the file first; being last with a default, it can be left out elsewhere.
    std::size_t length = 4096;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.what; }

class Search : public testing::TestWithParam<SearchCase> {
protected:
    // Opens a file made of the case's placed bytes on neutral ground.
    AircraftFile& openCase()
    {
        // The filler 0x55 occurs in none of the markers or texts, so it can neither form a match
        // nor complete a partial one.
        Bytes b(GetParam().length, 0x55);
        for (const Placed& p : GetParam().placed)
            putText(b, p.at, p.bytes);
        file_.open(folder_.write("S.AIR", b));
        return file_;
    }

    // The landmark's position, once its found flag is checked too.
    Position found(Landmark l)
    {
        const Landmarks at = locate(openCase(), {l});
        // Not fatal, so the position is still returned and compared, and a failure shows both
        // results.
        EXPECT_EQ(at.wasFound(l), GetParam().found) << "found";
        return at[l];
    }

private:
    // Comes before file_ so that it is destroyed after it, once the file is no longer open.
    TempFolder folder_;
    AircraftFile file_;
};

// The length is given because the text starts with a zero byte, where a plain C string would end
// at once. The two bytes are 1024 in little-endian order.
const std::string terminator("\x00\x04", 2);
const std::string flightMarker("\x03\x00\x00\x0C", 4);
const std::string colourMarker("\x02\x00\x00\x20", 4);

class NameEndSearch : public Search { };

// The result is one less than the terminator's position, so 33 gives 32, and 0 means none was
// found. The window limits the first byte of the pair: at 39 the second byte lies outside and it
// still counts, while at 8 the second lies inside and it does not. With two pairs in a row from
// 20, the later one at 22 gives 21.
TEST_P(NameEndSearch, LastTerminatorIn9To39Wins) { EXPECT_EQ(found(Landmark::nameEnd), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Cases, NameEndSearch,
    testing::Values(SearchCase{"one at 33", {{33, terminator}}, 32, true},
                    SearchCase{"two: the later wins", {{20, terminator}, {30, terminator}}, 29, true},
                    SearchCase{"window start", {{9, terminator}}, 8, true},
                    SearchCase{"window end", {{39, terminator}}, 38, true},
                    SearchCase{"after the window", {{40, terminator}}, 0, false},
                    SearchCase{"before the window", {{7, terminator}}, 0, false},
                    SearchCase{"straddling the start", {{8, terminator}}, 0, false},
                    SearchCase{"overlapping pairs", {{20, terminator + terminator}}, 21, true},
                    SearchCase{"big-endian 1024 is no terminator", {{20, std::string("\x04\x00", 2)}}, 0, false},
                    SearchCase{"none", {}, 0, false}, SearchCase{"short file", {{9, "AB"}}, 0, false, 12}));

class FlightMarkerSearch : public Search { };

// Here the result is the marker's own position. First means lowest in the file, not first in the
// list, so 300 beats 900. The short file has 100 bytes and three of the marker's four at 98 to
// 100; the search must not take them for a match or read past the end.
TEST_P(FlightMarkerSearch, FirstMarkerIn1To2048Else2049)
{
    EXPECT_EQ(found(Landmark::flightBase), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlightMarkerSearch,
    testing::Values(
        SearchCase{"at 1", {{1, flightMarker}}, 1, true},
        SearchCase{"first wins", {{900, flightMarker}, {300, flightMarker}}, 300, true},
        SearchCase{"window end", {{2048, flightMarker}}, 2048, true},
        SearchCase{"after the window", {{2050, flightMarker}}, 2049, false},
        // Found there it would lie where the default does.
        SearchCase{"just past the window", {{2049, flightMarker}}, 2049, false},
        SearchCase{"byte order", {{300, std::string("\x0C\x00\x00\x03", 4)}}, 2049, false},
        SearchCase{"none", {}, 2049, false},
        SearchCase{"short file ends in a partial marker", {{98, std::string("\x03\x00\x00", 3)}}, 2049, false, 100}));

class HorsepowerProbe : public Search { };

// The position decides just which text wins; the offset then follows from the text alone. sim5n
// gives 34 at 1 as well as at 700, sim4n gives 2094, and no text at all gives 2830. The spelling
// has to match in full and in case.
TEST_P(HorsepowerProbe, FirstTextIn1To1500DecidesTheOffset)
{
    EXPECT_EQ(found(Landmark::horsepowerOffset), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HorsepowerProbe,
    testing::Values(SearchCase{"none", {}, 2830, false}, SearchCase{"sim4n", {{700, "sim4n"}}, 2094, true},
                    SearchCase{"sim5n", {{700, "sim5n"}}, 34, true}, SearchCase{"at 1", {{1, "sim5n"}}, 34, true},
                    SearchCase{"at 1500", {{1500, "sim4n"}}, 2094, true},
                    SearchCase{"at 1501", {{1501, "sim4n"}}, 2830, false},
                    SearchCase{"sim5n first by position", {{200, "sim5n"}, {900, "sim4n"}}, 34, true},
                    SearchCase{"sim4n first by position", {{200, "sim4n"}, {900, "sim5n"}}, 2094, true},
                    SearchCase{"case-sensitive", {{300, "SIM4N"}, {400, "Sim5n"}, {500, "sim5N"}}, 2830, false},
                    SearchCase{"partial", {{300, "sim4"}, {400, "im5n"}}, 2830, false},
                    SearchCase{"other versions", {{300, "sim3n"}, {400, "sim6n"}}, 2830, false},
                    SearchCase{"short file", {{1100, "sim5n"}}, 34, true, 1200},
                    SearchCase{"cut off by the end", {{1197, "sim4"}}, 2830, false, 1200}));

class ColourMarkerSearch : public Search { };

// A match gives the marker's position plus 7, so 2000 gives 2007. The default of 2008 is the same
// sum for 2001, one past the window, which is why a marker placed there is told apart by its found
// flag alone.
TEST_P(ColourMarkerSearch, FirstMarkerIn1To2000ElseQ2001)
{
    EXPECT_EQ(found(Landmark::colourBase), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColourMarkerSearch,
    testing::Values(SearchCase{"at 1", {{1, colourMarker}}, 8, true},
                    SearchCase{"first wins", {{1700, colourMarker}, {1201, colourMarker}}, 1208, true},
                    SearchCase{"window end", {{2000, colourMarker}}, 2007, true},
                    SearchCase{"after the window", {{2002, colourMarker}}, 2008, false},
                    // Found there it would lie where the default does.
                    SearchCase{"just past the window", {{2001, colourMarker}}, 2008, false},
                    SearchCase{"byte order", {{300, std::string("\x20\x00\x00\x02", 4)}}, 2008, false},
                    SearchCase{"flight marker is not it", {{300, flightMarker}}, 2008, false},
                    SearchCase{"none", {}, 2008, false}));

} // namespace
