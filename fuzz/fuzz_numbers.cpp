// The number rules on arbitrary text and on numbers taken from its bytes:
// - any text reads as a finite number or raises AircraftError, and as the
//   same number as the standard C conversion of its leading number;
// - every integer that fits a field reads back from its display text, and
//   one that does not fit is refused;
// - a real's display text has the shown form and reads back as the real
//   rounded to 15 (double) or 7 (single) significant digits.

#include "error.h"
#include "field_table.h"
#include "fuzz_support.h"
#include "little_endian.h"
#include "numbers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

using namespace aircraft;

namespace {

bool isExponentLetter(char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

// The leading number of the text as the entry rules describe it, written
// independently of the core: blanks, tabs and line feeds dropped; sign,
// digits, point, digits (at least one digit); an exponent E or D, its sign
// and digits, taken only when it has a digit. Empty when there is none.
std::string leadingNumber(std::string_view text)
{
    std::string s;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n')
            s += c;
    auto digit = [&](std::size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; };
    auto exponentLetter = [&](std::size_t i) { return i < s.size() && isExponentLetter(s[i]); };
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t digits = 0;
    for (; digit(i); ++i)
        ++digits;
    if (i < s.size() && s[i] == '.')
        for (++i; digit(i); ++i)
            ++digits;
    if (digits == 0)
        return {};
    std::string number = s.substr(0, i);
    if (exponentLetter(i)) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (digit(j)) {
            while (digit(j))
                ++j;
            number += 'e' + s.substr(i + 1, j - i - 1);
        }
    }
    return number;
}

// What parseEntry must give: the correctly rounded value, or nothing where
// the number lies beyond the double range (the overflow error).
std::optional<double> expectedEntry(std::string_view text)
{
    std::string number = leadingNumber(text);
    if (number.empty())
        return 0.0;
    double v = std::strtod(number.c_str(), nullptr);
    if (std::isinf(v))
        return std::nullopt;
    return v;
}

std::optional<double> parsed(std::string_view text)
{
    try {
        double v = parseEntry(text);
        FUZZ_CHECK(std::isfinite(v));
        return v;
    } catch (const AircraftError&) {
        return std::nullopt;
    }
}

void checkEntry(std::string_view text)
{
    std::optional<double> want = expectedEntry(text);
    std::optional<double> got = parsed(text);
    FUZZ_CHECK(got.has_value() == want.has_value());
    FUZZ_CHECK(!got || *got == *want);
}

// What a field that stores x as it is (16 or 32 bits) holds for x; none
// when it refuses it.
std::optional<std::int64_t> storedIn(FieldId id, double x)
{
    try {
        return readLittleEndian(planField(fieldLayout(id), Landmarks{}, x, "x").front().bytes);
    } catch (const AircraftError&) {
        return std::nullopt;
    }
}

void checkInteger(std::int64_t v)
{
    std::string text = ValueText(v);
    FUZZ_CHECK(text == (v < 0 ? "" : " ") + std::to_string(v));
    std::optional<double> back = parsed(text);
    FUZZ_CHECK(back && *back == static_cast<double>(v));
    bool fits16 = v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
    bool fits32 = v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
    FUZZ_CHECK(storedIn(FieldId::wingArea, *back) == (fits16 ? std::optional<std::int64_t>(v) : std::nullopt));
    FUZZ_CHECK(storedIn(FieldId::dryWeight, *back) == (fits32 ? std::optional<std::int64_t>(v) : std::nullopt));
}

// v + 0.5 is shown exactly and rounds to the even neighbour.
void checkHalfway(std::int32_t v)
{
    double halfway = v + 0.5;
    std::optional<double> back = parsed(ValueText(halfway));
    FUZZ_CHECK(back && *back == halfway);
    std::int64_t even = v % 2 == 0 ? v : std::int64_t{v} + 1;
    FUZZ_CHECK(roundHalfEven(*back) == static_cast<double>(even));
}

// A sign (blank or "-"), then digits with at most one point that neither
// ends the digits nor is preceded by a lone 0, no trailing zero after the
// point, at most `precision` significant digits, and an optional exponent.
bool hasShownForm(const std::string& text, bool negative, int precision)
{
    if (text.size() < 2 || text[0] != (negative ? '-' : ' '))
        return false;
    auto e = text.find('E');
    std::string mantissa = e == std::string::npos ? text.substr(1) : text.substr(1, e - 1);
    if (e != std::string::npos) {
        std::string exponent = text.substr(e + 1);
        if (exponent.size() < 2 || (exponent[0] != '+' && exponent[0] != '-')
            || exponent.find_first_not_of("0123456789", 1) != std::string::npos)
            return false;
    }
    if (mantissa.empty() || mantissa.find_first_not_of("0123456789.") != std::string::npos)
        return false;
    auto point = mantissa.find('.');
    if (point != std::string::npos) {
        if (mantissa.find('.', point + 1) != std::string::npos || mantissa.back() == '.' || mantissa.back() == '0')
            return false;
        if (mantissa.starts_with("0"))
            return false;
    } else if (mantissa.size() > 1 && mantissa[0] == '0') {
        return false;
    }
    auto first = mantissa.find_first_not_of("0.");
    int significant = 0;
    for (std::size_t i = first == std::string::npos ? mantissa.size() : first; i < mantissa.size(); ++i)
        significant += mantissa[i] != '.';
    return significant <= precision;
}

// The real rounded to `precision` significant digits, as a double; nothing
// when that lies beyond the double range.
std::optional<double> rounded(double v, int precision)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", precision - 1, v);
    double r = std::strtod(text, nullptr);
    if (std::isinf(r))
        return std::nullopt;
    return r;
}

template <typename Real> void checkReal(Real v, int precision)
{
    if (!std::isfinite(v))
        return;
    std::string text = ValueText(v);
    FUZZ_CHECK(hasShownForm(text, v < 0, precision));
    std::optional<double> want = rounded(static_cast<double>(v), precision);
    std::optional<double> got = parsed(text);
    FUZZ_CHECK(got.has_value() == want.has_value());
    FUZZ_CHECK(!got || *got == *want);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    checkEntry(text);

    std::uint64_t bits = 0;
    std::memcpy(&bits, data, std::min(size, sizeof bits));
    checkInteger(static_cast<std::int16_t>(bits));
    checkInteger(static_cast<std::int32_t>(bits));
    // Kept within 53 bits, where every integer is an exact double.
    checkInteger(static_cast<std::int64_t>(bits) >> 11);
    checkHalfway(static_cast<std::int32_t>(bits));
    checkReal(std::bit_cast<double>(bits), 15);
    checkReal(std::bit_cast<float>(static_cast<std::uint32_t>(bits)), 7);
    return 0;
}
