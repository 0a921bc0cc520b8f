#pragma once

#include <string>
#include <string_view>

namespace aircraft {

// The simulator stores names one byte per character in Windows-1252; the
// rest of the program speaks UTF-8. A character without a byte, and a
// malformed UTF-8 sequence, become '?'. The five bytes Windows-1252 leaves
// unassigned read as their own code points, so they write back unchanged.
[[nodiscard]] std::string toCp1252(std::string_view utf8);
[[nodiscard]] std::string fromCp1252(std::string_view bytes);
// Whether the character has a byte of its own in Windows-1252.
[[nodiscard]] bool hasCp1252Byte(char32_t c);
// The text composed as Unicode's canonical composition (NFC) composes it,
// as far as that makes characters Windows-1252 holds: a letter followed by
// a combining mark becomes the one character for the pair (e and U+0301
// make U+00E9), and a character Unicode takes as one of them becomes it
// (the Angstrom sign U+212B, U+00C5). Every other byte stays as it was.
[[nodiscard]] std::string composedForCp1252(std::string_view utf8);

} // namespace aircraft
