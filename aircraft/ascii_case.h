#pragma once

// Letters told by their ASCII bytes alone, as they are in every locale (in
// Turkish the C library's lower case of I is not i): the names of files,
// fields and gear types.

#include <algorithm>
#include <string>
#include <string_view>

namespace aircraft {

[[nodiscard]] constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

[[nodiscard]] inline std::string asciiLowerCase(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), asciiLower);
    return out;
}

[[nodiscard]] constexpr bool sameIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

} // namespace aircraft
