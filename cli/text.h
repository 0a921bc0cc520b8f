#pragma once

// Text as the command line program prints it. Everything it prints is
// UTF-8; text from outside (file names, names read from files, typed
// entries) may hold any bytes, so it passes through one of these first.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace cli {

// Valid UTF-8: every byte that does not belong to a well-formed sequence
// becomes U+FFFD.
[[nodiscard]] std::string validUtf8(std::string_view text);
// For a person's terminal: valid UTF-8 in which every control character
// (C0, DEL and C1) also becomes U+FFFD, so that no outside text can move
// the cursor, clear the screen or break a table's lines.
[[nodiscard]] std::string plainText(std::string_view text);
// A JSON string with its quotes. Control characters, quotes and
// backslashes are escaped; malformed bytes become U+FFFD.
[[nodiscard]] std::string jsonString(std::string_view text);
// A CSV field: quoted, with its quotes doubled, when it holds a comma, a
// quote or a line break; malformed bytes become U+FFFD.
[[nodiscard]] std::string csvField(std::string_view text);
// How many characters (code points) the UTF-8 text holds.
[[nodiscard]] std::size_t characters(std::string_view utf8);

// One line on the error stream: the program's name, then the message as
// plain text.
void tell(std::ostream& err, std::string_view message);

} // namespace cli
