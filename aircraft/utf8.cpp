/*
 * Turns UTF-8 into code points and back, one at a time, with malformed input becoming U+FFFD so
 * that a caller's loop always moves forward.
 */
#include "utf8.h"

#include <cstdint>

namespace aircraft {

char32_t nextCodePoint(std::string_view s, std::size_t& i)
{
    // Needs i below s.size(); at least this byte is consumed.
    auto lead = static_cast<std::uint8_t>(s[i++]);
    if (lead < 0x80)
        return lead;
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (more < 0 || lead > 0xF4)
        return replacementCharacter;
    // Keeps the lead's payload bits: C3 A9 has one more byte, so the mask is 0x1F, c starts as 3,
    // and 3 << 6 | 0x29 gives U+00E9.
    char32_t c = lead & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        // The offending byte is not consumed, so the next call starts at it.
        if (i >= s.size() || (static_cast<std::uint8_t>(s[i]) & 0xC0) != 0x80)
            return replacementCharacter;
        c = (c << 6) | (static_cast<std::uint8_t>(s[i++]) & 0x3F);
    }
    // An overlong form would smuggle in a byte its short form does not give.
    constexpr char32_t shortest[] = {0, 0x80, 0x800, 0x10000};
    if (c < shortest[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return replacementCharacter;
    return c;
}

Utf8Bytes utf8Bytes(char32_t c)
{
    auto byte = [](char32_t b) { return static_cast<char>(b); };
    if (c < 0x80)
        return {{byte(c)}, 1};
    if (c < 0x800)
        return {{byte(0xC0 | (c >> 6)), byte(0x80 | (c & 0x3F))}, 2};
    if (c < 0x10000)
        return {{byte(0xE0 | (c >> 12)), byte(0x80 | ((c >> 6) & 0x3F)), byte(0x80 | (c & 0x3F))}, 3};
    return {{byte(0xF0 | (c >> 18)), byte(0x80 | ((c >> 12) & 0x3F)), byte(0x80 | ((c >> 6) & 0x3F)),
             byte(0x80 | (c & 0x3F))},
            4};
}

void appendUtf8(std::string& out, char32_t c)
{
    // ASCII, most text, without the copy.
    if (c < 0x80)
        out += static_cast<char>(c);
    else
        out += utf8Bytes(c).view();
}

} // namespace aircraft
