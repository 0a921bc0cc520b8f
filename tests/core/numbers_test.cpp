/*
 * Pins down how typed text becomes a number, how numbers are rounded and how they are turned back
 * into text. Most tests are tables: a small struct pairs an input with its expected result, a
 * parameterised test makes the one comparison, and the instantiation below it lists the cases. A
 * new case is therefore a new table entry. The functions under test are called directly, with no
 * file or shared state, so the order of the tests does not matter.
 */
#include "error.h"
#include "numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using namespace aircraft;

namespace {

struct ParseCase {
    std::string text;
    double value;
};

// GoogleTest finds this overload through the argument's type and uses it to describe a failing
// parameter; without it the report would show the struct's raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParseEntry : public testing::TestWithParam<ParseCase> { };

// Blanks, tabs and line breaks are skipped even between digits, so a tab, 4, a line break, 2, a
// blank and .5 give 42.5. Reading stops at the first character that cannot continue the number,
// and text with no number at its start gives 0, not an error.
TEST_P(ParseEntry, ReadsTheNumberAtTheStart)
{
    EXPECT_DOUBLE_EQ(parseEntry(GetParam().text), GetParam().value) << "text \"" << GetParam().text << "\"";
}

// An exponent scales the digits before it: 25d-1 is 25 times 10 to the power -1, or 2.5. The case
// with 0.1 and the lowest 64-bit exponent needs one step below that limit once its fraction is
// counted, and must still come out as 0.
INSTANTIATE_TEST_SUITE_P(Cases, ParseEntry,
                         testing::Values(ParseCase{" 1 000", 1000}, ParseCase{"-7", -7}, ParseCase{"+7", 7},
                                         ParseCase{".5", 0.5}, ParseCase{"1E3", 1000}, ParseCase{"1e3", 1000},
                                         ParseCase{"abc", 0}, ParseCase{"", 0}, ParseCase{"12abc", 12},
                                         ParseCase{"1.5.7", 1.5}, ParseCase{"\t4\n2 .5", 42.5}, ParseCase{"- 3", -3},
                                         ParseCase{"2.", 2}, ParseCase{"-.25", -0.25}, ParseCase{"1e+2", 100},
                                         ParseCase{"15E-1", 1.5},
                                         // D introduces an exponent like E.
                                         ParseCase{"1D3", 1000}, ParseCase{"25d-1", 2.5},
                                         // An exponent letter without digits ends the number before it.
                                         ParseCase{"2.5E", 2.5}, ParseCase{"3e+", 3}, ParseCase{"4Ex", 4},
                                         // Radix prefixes are not honoured: no number at the start.
                                         ParseCase{"&H10", 0}, ParseCase{"&O17", 0}, ParseCase{"0x1A", 0},
                                         // Only the plain point, plus and hyphen-minus count.
                                         ParseCase{"1,5", 1},
                                         ParseCase{"\xE2\x88\x92"
                                                   "5",
                                                   0},
                                         ParseCase{".", 0}, ParseCase{"-", 0}, ParseCase{"+", 0},
                                         ParseCase{"1.7976931348623157e308", std::numeric_limits<double>::max()},
                                         // Too small to tell from 0 is no overflow.
                                         ParseCase{"1e-400", 0}, ParseCase{"0.1e-9223372036854775808", 0},
                                         ParseCase{"1e-99999999999999999999", 0}));

// Overflow is reported by exception, unlike underflow, which gives 0. The limit applies to the
// value, not to the exponent alone: a 1 with 400 zeros has no exponent and still fails. In the
// last case the mantissa 10 adds one more power of ten to the largest 64-bit exponent, so adding
// the two must not wrap round to a small number.
TEST(ParseEntryRange, BeyondTheDoubleRangeIsAnError)
{
    for (const std::string& text :
         std::vector<std::string>{"1e309", "-1e309", "1" + std::string(400, '0'), "1e99999999999999999999", "1.8D308",
                                  // The exponent at the edge of its own range.
                                  "10e9223372036854775807"})
        EXPECT_THROW(parseEntry(text), AircraftError) << text;
}

struct RoundCase {
    double x;
    double rounded;
};

void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.x; }

class RoundHalfEven : public testing::TestWithParam<RoundCase> { };

// A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while 2.5001 is no tie and gives
// 3. The comparison is exact, but -0.0 equals 0, so the sign of the result for -0.4 is left open.
// The 1e300 case would fail if the value passed through an integer type.
TEST_P(RoundHalfEven, GoesToTheNearestAndHalvesToEven)
{
    EXPECT_EQ(roundHalfEven(GetParam().x), GetParam().rounded) << "x = " << GetParam().x;
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundHalfEven,
                         testing::Values(RoundCase{2.5, 2}, RoundCase{3.5, 4}, RoundCase{-2.5, -2}, RoundCase{-3.5, -4},
                                         RoundCase{0.5, 0}, RoundCase{1.5, 2}, RoundCase{10.5, 10},
                                         RoundCase{2.4999, 2}, RoundCase{2.5001, 3}, RoundCase{-2.6, -3},
                                         RoundCase{-0.4, 0}, RoundCase{7, 7}, RoundCase{32767.5, 32768},
                                         RoundCase{1e300, 1e300}));

// A number that is not negative has a blank where the minus sign would stand. The explicit
// std::int64_t selects the integer form of ValueText; 65534 must not wrap to a negative 16-bit
// value.
TEST(ValueTextOfIntegers, LeadingBlankOrMinus)
{
    EXPECT_EQ(ValueText(std::int64_t{4}), " 4");
    EXPECT_EQ(ValueText(std::int64_t{-120}), "-120");
    EXPECT_EQ(ValueText(std::int64_t{0}), " 0");
    EXPECT_EQ(ValueText(std::int64_t{65534}), " 65534");
    EXPECT_EQ(ValueText(std::int64_t{-2147483648LL}), "-2147483648");
}

struct DoubleCase {
    double v;
    std::string text;
};

void PrintTo(const DoubleCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ValueTextOfDoubles : public testing::TestWithParam<DoubleCase> { };

// The zero before the point is dropped, so two thirds reads .666666666666667, with the fifteenth
// digit rounded up. Stopping at fifteen digits also hides binary noise in products such as 7 *
// 13.67188.
TEST_P(ValueTextOfDoubles, FifteenDigitsShortestForm) { EXPECT_EQ(ValueText(GetParam().v), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ValueTextOfDoubles,
    testing::Values(DoubleCase{16384.0 / 20480, " .8"}, DoubleCase{2.5, " 2.5"}, DoubleCase{-0.25, "-.25"},
                    DoubleCase{1.0, " 1"}, DoubleCase{100.0, " 100"}, DoubleCase{0.0, " 0"}, DoubleCase{-7.0, "-7"},
                    DoubleCase{7 * 13.67188, " 95.70316"}, DoubleCase{1.0 / 3, " .333333333333333"},
                    DoubleCase{2.0 / 3, " .666666666666667"}, DoubleCase{-10.0 / 3, "-3.33333333333333"},
                    // Plain up to 15 integer digits, exponent form from 1E+15 on.
                    DoubleCase{123456789012345.0, " 123456789012345"}, DoubleCase{1e15, " 1E+15"},
                    DoubleCase{1.5e15, " 1.5E+15"}, DoubleCase{-2.5e20, "-2.5E+20"},
                    // Plain down to 1E-4, exponent form below.
                    DoubleCase{0.0001, " .0001"}, DoubleCase{0.00001, " 1E-05"}, DoubleCase{-1.5e-7, "-1.5E-07"}));

struct FloatCase {
    float v;
    std::string text;
};

void PrintTo(const FloatCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ValueTextOfFloats : public testing::TestWithParam<FloatCase> { };

// Floats need their own limit of seven digits: 0.1f printed with fifteen would read
// .100000001490116. A whole number of eight digits no longer fits, so 12345678 is rounded and
// shown as 1.234568E+07.
TEST_P(ValueTextOfFloats, SevenDigitsShortestForm) { EXPECT_EQ(ValueText(GetParam().v), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Cases, ValueTextOfFloats,
                         testing::Values(FloatCase{768.0f / 512, " 1.5"}, FloatCase{1.0f / 3, " .3333333"},
                                         FloatCase{0.1f, " .1"}, FloatCase{-2.0f / 3, "-.6666667"},
                                         FloatCase{1000.0f / 512, " 1.953125"}, FloatCase{0.0f, " 0"},
                                         FloatCase{1234567.0f, " 1234567"}, FloatCase{12345678.0f, " 1.234568E+07"},
                                         FloatCase{0.0001f, " .0001"}, FloatCase{0.00001f, " 1E-05"}));

} // namespace
