#include "landmarks.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace aircraft;
using namespace testfiles;

namespace {

// A file of neutral bytes with the given texts placed in it.
struct Placed {
    Position at;
    std::string bytes;
};

struct SearchCase {
    std::string what;
    std::vector<Placed> placed;
    std::int64_t expected;
    std::size_t length = 4096;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.what; }

class Search : public testing::TestWithParam<SearchCase> {
protected:
    // Opens a file made of the case's placed bytes on neutral ground.
    AircraftFile& openCase()
    {
        Bytes b(GetParam().length, 0x55);
        for (const Placed& p : GetParam().placed)
            putText(b, p.at, p.bytes);
        file_.open(folder_.write("S.AIR", b));
        return file_;
    }

    Position found(Landmark l) { return locate(openCase(), {l})[l]; }

private:
    TempFolder folder_;
    AircraftFile file_;
};

const std::string terminator("\x00\x04", 2);
const std::string flightMarker("\x03\x00\x00\x0C", 4);
const std::string colourMarker("\x02\x00\x00\x20", 4);

class NameEndSearch : public Search { };

TEST_P(NameEndSearch, LastTerminatorIn9To39Wins)
{
    EXPECT_EQ(found(Landmark::nameEnd), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameEndSearch,
    testing::Values(SearchCase{"one at 33", {{33, terminator}}, 32},
                    SearchCase{"two: the later wins", {{20, terminator}, {30, terminator}}, 29},
                    SearchCase{"window start", {{9, terminator}}, 8}, SearchCase{"window end", {{39, terminator}}, 38},
                    SearchCase{"after the window", {{40, terminator}}, 0},
                    SearchCase{"before the window", {{7, terminator}}, 0},
                    SearchCase{"straddling the start", {{8, terminator}}, 0},
                    SearchCase{"overlapping pairs", {{20, terminator + terminator}}, 21},
                    SearchCase{"big-endian 1024 is no terminator", {{20, std::string("\x04\x00", 2)}}, 0},
                    SearchCase{"none", {}, 0}, SearchCase{"short file", {{9, "AB"}}, 0, 12}));

class FlightMarkerSearch : public Search { };

TEST_P(FlightMarkerSearch, FirstMarkerIn1To2048Else2049)
{
    EXPECT_EQ(found(Landmark::flightBase), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FlightMarkerSearch,
                         testing::Values(SearchCase{"at 1", {{1, flightMarker}}, 1},
                                         SearchCase{"first wins", {{900, flightMarker}, {300, flightMarker}}, 300},
                                         SearchCase{"window end", {{2048, flightMarker}}, 2048},
                                         SearchCase{"after the window", {{2050, flightMarker}}, 2049},
                                         SearchCase{"byte order", {{300, std::string("\x0C\x00\x00\x03", 4)}}, 2049},
                                         SearchCase{"none", {}, 2049},
                                         SearchCase{"short file ends in a partial marker",
                                                    {{98, std::string("\x03\x00\x00", 3)}},
                                                    2049,
                                                    100}));

class HorsepowerProbe : public Search { };

TEST_P(HorsepowerProbe, FirstTextIn1To1500DecidesTheOffset)
{
    EXPECT_EQ(found(Landmark::horsepowerOffset), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HorsepowerProbe,
    testing::Values(SearchCase{"none", {}, 2830}, SearchCase{"sim4n", {{700, "sim4n"}}, 2094},
                    SearchCase{"sim5n", {{700, "sim5n"}}, 34}, SearchCase{"at 1", {{1, "sim5n"}}, 34},
                    SearchCase{"at 1500", {{1500, "sim4n"}}, 2094}, SearchCase{"at 1501", {{1501, "sim4n"}}, 2830},
                    SearchCase{"sim5n first by position", {{200, "sim5n"}, {900, "sim4n"}}, 34},
                    SearchCase{"sim4n first by position", {{200, "sim4n"}, {900, "sim5n"}}, 2094},
                    SearchCase{"case-sensitive", {{300, "SIM4N"}, {400, "Sim5n"}, {500, "sim5N"}}, 2830},
                    SearchCase{"partial", {{300, "sim4"}, {400, "im5n"}}, 2830},
                    SearchCase{"other versions", {{300, "sim3n"}, {400, "sim6n"}}, 2830},
                    SearchCase{"short file", {{1100, "sim5n"}}, 34, 1200},
                    SearchCase{"cut off by the end", {{1197, "sim4"}}, 2830, 1200}));

class ColourMarkerSearch : public Search { };

TEST_P(ColourMarkerSearch, FirstMarkerIn1To2000ElseQ2001)
{
    EXPECT_EQ(found(Landmark::colourBase), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ColourMarkerSearch,
                         testing::Values(SearchCase{"at 1", {{1, colourMarker}}, 8},
                                         SearchCase{"first wins", {{1700, colourMarker}, {1201, colourMarker}}, 1208},
                                         SearchCase{"window end", {{2000, colourMarker}}, 2007},
                                         SearchCase{"after the window", {{2002, colourMarker}}, 2008},
                                         SearchCase{"byte order", {{300, std::string("\x20\x00\x00\x02", 4)}}, 2008},
                                         SearchCase{"flight marker is not it", {{300, flightMarker}}, 2008},
                                         SearchCase{"none", {}, 2008}));

} // namespace
