#pragma once

// Integers and numbers as the forms print them, appended to their text.
// The integers are most of what a listing prints, so their appends are
// inline.

#include "output_text.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace cli {

// The texts of 0 to 999, which most integers printed are (a name's stored
// bytes among them), to be copied rather than formatted.
struct SmallInteger {
    char digits[3];
    unsigned char size;
};
inline constexpr auto smallIntegers = [] {
    std::array<SmallInteger, 1000> texts{};
    for (int v = 0; v < 1000; ++v) {
        SmallInteger& t = texts[static_cast<std::size_t>(v)];
        t.size = v < 10 ? 1 : v < 100 ? 2 : 3;
        for (int k = t.size - 1, rest = v; k >= 0; --k, rest /= 10)
            t.digits[k] = static_cast<char>('0' + rest % 10);
    }
    return texts;
}();

// The most characters an integer's text takes: a sign and 19 digits.
inline constexpr std::size_t longestInteger = 20;

// Writes any other integer at `at`, which has room for longestInteger
// characters; returns where it ends. Apart, so that writeInteger stays
// small enough to be inline.
[[nodiscard]] char* writeLargeInteger(char* at, std::int64_t v);

[[nodiscard]] inline char* writeInteger(char* at, std::int64_t v)
{
    if (v < 0 || v >= 1000)
        return writeLargeInteger(at, v);
    const SmallInteger& t = smallIntegers[static_cast<std::size_t>(v)];
    std::memcpy(at, t.digits, sizeof t.digits);
    return at + t.size;
}

inline void appendInteger(OutputText& out, std::int64_t v) { out.keep(writeInteger(out.room(longestInteger), v)); }

// With `between` between them, in room made once for them all.
inline void appendIntegers(OutputText& out, std::span<const std::int64_t> values, std::string_view between)
{
    char* end = out.room(values.size() * (longestInteger + between.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            std::memcpy(end, between.data(), between.size());
            end += between.size();
        }
        end = writeInteger(end, values[i]);
    }
    out.keep(end);
}

// A number as JSON and CSV give it: to the 15 digits a double display shows.
void appendNumber(OutputText& out, double v);

// The integers with `between` between them.
[[nodiscard]] std::string integers(std::span<const std::int64_t> values, std::string_view between);

} // namespace cli
