#pragma once

// Text as the command line program prints it. Everything it prints is
// UTF-8; text from outside (file names, names read from files, typed
// entries) may hold any bytes, so it passes through one of these first.

#include "output_text.h"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// For a person's terminal: valid UTF-8 in which every character that could
// act on the terminal or reorder what is shown becomes U+FFFD: control
// characters (C0, DEL and C1), the bidirectional controls and the line and
// paragraph separators. Malformed bytes become U+FFFD too.
[[nodiscard]] std::string plainText(std::string_view text);
// The same, appended.
void appendPlainText(OutputText& out, std::string_view text);
// The text as plainText gives it, in double quotes: a value or an entry as
// the lines and messages quote it.
[[nodiscard]] std::string quotedText(std::string_view text);
// Appends a JSON string with its quotes. Quotes, backslashes and every
// character plainText replaces are escaped, so that the string reads back
// whole; malformed bytes become U+FFFD.
void appendJsonString(OutputText& out, std::string_view text);
// Appends a CSV field: the text as plainText gives it; a text a spreadsheet
// would run as a formula (one that starts with =, +, -, @, a tab or a
// carriage return and is not a number) after an apostrophe; quoted, with
// its quotes doubled, when it holds a comma or a quote.
void appendCsvField(OutputText& out, std::string_view text);
// How many characters (code points) the UTF-8 text holds. Inline: the
// table counts every cell it prints.
[[nodiscard]] inline std::size_t characters(std::string_view utf8)
{
    std::size_t n = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) // not a continuation byte
            ++n;
    return n;
}

// One line on the error stream: the program's name, then the message as
// plain text.
void tell(std::ostream& err, std::string_view message);
// One such line for each notice a file's history gave, after the file's name.
void tellNotices(std::ostream& err, std::string_view name, const std::vector<std::string>& notices);

} // namespace cli
