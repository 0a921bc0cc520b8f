#pragma once

// Reports as `show` prints them for people: a column a file, as many side
// by side as fit in a line, each group of them after the rows' names.

#include "output_text.h"
#include "report.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// A text cell starts with a blank, as the numbers do, so that the first
// characters of all line up.
[[nodiscard]] std::string asText(std::string_view text);
// A row's text in the tables: the shown text, or for a field no page shows,
// its stored value marked so; nothing for a field past the file's end.
[[nodiscard]] std::string cellText(const FieldRow& row);
// The width of the widest row name, in characters.
[[nodiscard]] std::size_t rowNameWidth();

class TableForm {
public:
    // Holds the report's column; first appends the group held when the
    // column does not fit beside it.
    void add(OutputText& out, const Report& r);
    // Appends the group held.
    void finish(OutputText& out);

    // Where a cell's text lies in its texts, and how many characters it is.
    struct CellAt {
        std::size_t at;
        std::size_t size;
        std::size_t width;
    };

private:
    void appendGroup(OutputText& out);

    // The report's column, made before it is known whether it fits beside
    // those held.
    OutputText columnText_;
    std::vector<CellAt> column_;
    // The columns not yet printed: their cells' texts one after another,
    // their cells a column after another, the width of each column and the
    // width they take together. Their room is used again by the next group.
    OutputText texts_;
    std::vector<CellAt> cells_;
    std::vector<std::size_t> columnWidths_;
    std::size_t groupWidth_ = 0;
    bool groupPrinted_ = false;
};

} // namespace cli
