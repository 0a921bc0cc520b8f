#pragma once

#include <string>
#include <string_view>

namespace aircraft {

// A file name, given as the system's bytes, as lists and messages show it:
// UTF-8, with what is not UTF-8 as U+FFFD, and every character that would
// break a line or act without showing itself (newline, tab, the other
// control characters, the line and paragraph separators, the marks and
// overrides of text direction) written as a visible escape such as \n,
// \x1B or \u202E, so that no name can pass for two rows, end a message
// early or show its letters in another order.
[[nodiscard]] std::string shownFileName(std::string_view bytes);
// The shown file name in double quotes, as messages name a file.
[[nodiscard]] std::string quotedFileName(std::string_view bytes);
// Whether shownFileName writes this character as an escape.
[[nodiscard]] bool isEscapedInFileNames(char32_t c);

} // namespace aircraft
