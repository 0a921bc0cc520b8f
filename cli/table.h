#pragma once

// Aligned columns for people, within a terminal's 80 columns.

#include "output_text.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The widest line a table prints, in characters.
inline constexpr std::size_t lineWidth = 80;
// Between two columns.
inline constexpr std::size_t columnGap = 2;

using Cells = std::vector<std::string>;

// The lines a text of plain UTF-8 is wrapped onto to be at most `width`
// characters wide: at a blank where one is near enough, else anywhere.
[[nodiscard]] std::vector<std::string> wrapped(const std::string& text, std::size_t width);

// A cell of plain UTF-8 and how many characters it is, counted once.
struct Cell {
    std::string_view text;
    std::size_t width;
};

// One row of aligned columns onto `out`: each cell padded to its column's
// width, columnGap blanks apart; a cell wider than its column goes on over
// further lines. No trailing blanks; a line feed after each line.
void appendRow(OutputText& out, const std::vector<Cell>& cells, const std::vector<std::size_t>& widths);

// Aligned columns, columnGap blanks apart, each line ended by a line feed
// and without trailing blanks. Column c is as wide as its widest cell, but
// at most widest[c] characters (unlimited where widest has no entry): a
// wider cell goes on over further lines.
[[nodiscard]] std::string alignedTable(const std::vector<Cells>& rows, const std::vector<std::size_t>& widest = {});

} // namespace cli
