#include "cp1252.h"

#include "utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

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
    const auto at = std::find(cp1252High.begin(), cp1252High.end(), c) - cp1252High.begin();
    return at == std::ssize(cp1252High) ? '?' : static_cast<char>(0x80 + at);
}

// The canonical compositions whose result Windows-1252 holds: each mark,
// the letters it composes with and what each pair makes.
struct Composing {
    char32_t mark;
    std::string_view letters;
    std::array<char32_t, 12> composed;
};

// clang-format off
constexpr Composing compositions[] = {
    {0x0300, "AEIOUaeiou",   {0xC0, 0xC8, 0xCC, 0xD2, 0xD9, 0xE0, 0xE8, 0xEC, 0xF2, 0xF9}}, // grave
    {0x0301, "AEIOUYaeiouy", {0xC1, 0xC9, 0xCD, 0xD3, 0xDA, 0xDD, 0xE1, 0xE9, 0xED, 0xF3, 0xFA, 0xFD}}, // acute
    {0x0302, "AEIOUaeiou",   {0xC2, 0xCA, 0xCE, 0xD4, 0xDB, 0xE2, 0xEA, 0xEE, 0xF4, 0xFB}}, // circumflex
    {0x0303, "ANOano",       {0xC3, 0xD1, 0xD5, 0xE3, 0xF1, 0xF5}}, // tilde
    {0x0308, "AEIOUYaeiouy", {0xC4, 0xCB, 0xCF, 0xD6, 0xDC, 0x178, 0xE4, 0xEB, 0xEF, 0xF6, 0xFC, 0xFF}}, // diaeresis
    {0x030A, "Aa",           {0xC5, 0xE5}}, // ring above
    {0x030C, "SZsz",         {0x160, 0x17D, 0x161, 0x17E}}, // caron
    {0x0327, "Cc",           {0xC7, 0xE7}}, // cedilla
};

// Characters that are canonically another one: the marks before composing,
// the rest to the character Windows-1252 holds.
constexpr std::pair<char32_t, char32_t> canonicalSingletons[] = {
    {0x0340, 0x0300}, {0x0341, 0x0301}, {0x037E, ';'}, {0x0387, 0xB7},
    {0x1FEF, '`'},    {0x1FFD, 0xB4},   {0x212A, 'K'}, {0x212B, 0xC5},
};
// clang-format on

char32_t canonical(char32_t c)
{
    for (const auto& [from, to] : canonicalSingletons)
        if (c == from)
            return to;
    return c;
}

// The character the letter and the mark make, or 0.
char32_t composedPair(char32_t letter, char32_t mark)
{
    if (letter >= 0x80)
        return 0;
    for (const Composing& row : compositions)
        if (row.mark == mark)
            if (const std::size_t k = row.letters.find(static_cast<char>(letter)); k != std::string_view::npos)
                return row.composed[k];
    return 0;
}

} // namespace

std::string composedForCp1252(std::string_view utf8)
{
    std::string out;
    char32_t last = 0; // the character last appended, while it may take a mark
    std::size_t lastAt = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t start = i;
        const char32_t read = nextCodePoint(utf8, i);
        const char32_t c = canonical(read);
        if (const char32_t pair = composedPair(last, c)) {
            out.resize(lastAt);
            appendUtf8(out, pair);
            last = 0; // no composed character here takes a second mark
            continue;
        }
        last = c;
        lastAt = out.size();
        if (c == read)
            out += utf8.substr(start, i - start);
        else
            appendUtf8(out, c);
    }
    return out;
}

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
