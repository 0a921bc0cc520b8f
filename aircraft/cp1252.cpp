#include "cp1252.h"

#include "utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace aircraft {
namespace {

// Code points of the bytes 0x80 to 0x9F; the five bytes Windows-1252 leaves
// unassigned keep their own value so that they read back unchanged.
constexpr std::array<char32_t, 32> cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t fromByte(std::uint8_t b) { return b >= 0x80 && b <= 0x9F ? cp1252High[b - 0x80] : b; }

char toByte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    auto found = std::find(cp1252High.begin(), cp1252High.end(), c);
    return found == cp1252High.end() ? '?' : static_cast<char>(0x80 + (found - cp1252High.begin()));
}

} // namespace

bool hasCp1252Byte(char32_t c) { return c == U'?' || toByte(c) != '?'; }

std::string toCp1252(std::string_view utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();)
        out += toByte(nextCodePoint(utf8, i));
    return out;
}

std::string fromCp1252(std::string_view bytes)
{
    std::string out;
    for (char b : bytes)
        appendUtf8(out, fromByte(static_cast<std::uint8_t>(b)));
    return out;
}

} // namespace aircraft
