#include "table.h"

#include "text.h"

#include <algorithm>
#include <cstring>

namespace cli {
namespace {

// The byte at which the first n characters of the UTF-8 text end.
std::size_t bytesOf(const std::string& text, std::size_t n)
{
    std::size_t i = 0;
    for (std::size_t seen = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == n)
            break;
    }
    return i;
}

} // namespace

std::vector<std::string> wrapped(const std::string& text, std::size_t width)
{
    std::vector<std::string> lines;
    // A leading blank (the room of a number's sign) starts every line.
    const std::string indent = text.starts_with(' ') && width > 2 ? " " : "";
    std::string rest = text;
    while (characters(rest) > width) {
        const std::size_t end = bytesOf(rest, width);
        // A blank at the break, or the last one in the line's second half.
        std::size_t cut = end;
        if (rest[end] != ' ') {
            const std::size_t blank = rest.rfind(' ', end);
            if (blank != std::string::npos && blank > 0 && characters(rest.substr(0, blank)) >= width / 2)
                cut = blank;
        }
        lines.push_back(rest.substr(0, cut));
        const std::size_t next = rest.find_first_not_of(' ', cut);
        if (next == std::string::npos)
            rest.clear();
        else
            rest.replace(0, next, indent);
    }
    if (!rest.empty() || lines.empty())
        lines.push_back(rest);
    return lines;
}

namespace {

// One line of the table, each cell padded to its column's width; false,
// with nothing appended, when a cell is wider than its column.
bool appendLine(OutputText& out, const std::vector<Cell>& cells, const std::vector<std::size_t>& widths)
{
    // Written in one go into room for the whole line: the bytes of its
    // cells and the blanks between them.
    std::size_t most = 1;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        if (cells[c].width > widths[c])
            return false;
        most += cells[c].text.size() + widths[c] - cells[c].width + columnGap;
    }
    // The blanks go eight at a time, the last eight perhaps past them: room
    // for those too.
    constexpr std::size_t blanksAtOnce = 8;
    char* const start = out.room(most + blanksAtOnce);
    char* end = start;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        end = copyText(end, cells[c].text);
        if (c + 1 < cells.size()) {
            const std::size_t blanks = widths[c] - cells[c].width + columnGap;
            for (std::size_t b = 0; b < blanks; b += blanksAtOnce)
                std::memcpy(end + b, "        ", blanksAtOnce);
            end += blanks;
        }
    }
    // No trailing blanks, those of the cells' own texts included.
    while (end != start && end[-1] == ' ')
        --end;
    *end++ = '\n';
    out.keep(end);
    return true;
}

} // namespace

void appendRow(OutputText& out, const std::vector<Cell>& cells, const std::vector<std::size_t>& widths)
{
    if (appendLine(out, cells, widths))
        return;
    std::vector<std::vector<std::string>> parts;
    std::size_t height = 1;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        parts.push_back(wrapped(std::string(cells[c].text), widths[c]));
        height = std::max(height, parts.back().size());
    }
    std::vector<Cell> line;
    for (std::size_t k = 0; k < height; ++k) {
        line.clear();
        for (const auto& part : parts) {
            const std::string_view text = k < part.size() ? std::string_view(part[k]) : std::string_view();
            line.push_back({text, characters(text)});
        }
        appendLine(out, line, widths);
    }
}

std::string alignedTable(const std::vector<Cells>& rows, const std::vector<std::size_t>& widest)
{
    std::vector<std::size_t> widths;
    for (const Cells& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], characters(row[c]));
    }
    for (std::size_t c = 0; c < widths.size() && c < widest.size(); ++c)
        widths[c] = std::min(widths[c], widest[c]);
    OutputText out;
    std::vector<Cell> cells;
    for (const Cells& row : rows) {
        cells.clear();
        for (const std::string& text : row)
            cells.push_back({text, characters(text)});
        appendRow(out, cells, widths);
    }
    return std::string(out.view());
}

} // namespace cli
