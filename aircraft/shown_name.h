#pragma once

#include <string>
#include <string_view>

namespace aircraft {

// A file name, given as the system's bytes, as lists and messages show it:
// UTF-8, with what is not UTF-8 as U+FFFD, and every character that would
// break or move a line (newline, tab, the other control characters, the
// line and paragraph separators) written as a visible escape such as \n or
// \x1B, so that no name can pass for two rows or end a message early.
[[nodiscard]] std::string shownName(std::string_view bytes);
// Whether shownName writes this character as an escape.
[[nodiscard]] bool isEscapedInNames(char32_t c);

} // namespace aircraft
