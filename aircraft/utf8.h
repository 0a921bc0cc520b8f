#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace aircraft {

constexpr char32_t replacementCharacter = 0xFFFD;

// Decodes the UTF-8 sequence at s[i] and steps over it. A malformed one
// (a stray or missing continuation byte, an overlong form, a surrogate, a
// code point past Unicode's end) yields U+FFFD, stepping over what was read.
[[nodiscard]] char32_t nextCodePoint(std::string_view s, std::size_t& i);
// A code point's bytes in UTF-8.
struct Utf8Bytes {
    char bytes[4];
    std::size_t size;
    [[nodiscard]] std::string_view view() const { return {bytes, size}; }
};
[[nodiscard]] Utf8Bytes utf8Bytes(char32_t c);
// Appends the code point in UTF-8.
void appendUtf8(std::string& out, char32_t c);

} // namespace aircraft
