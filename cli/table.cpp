#include "table.h"

#include "text.h"

#include <algorithm>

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
        rest = next == std::string::npos ? std::string() : indent + rest.substr(next);
    }
    if (!rest.empty() || lines.empty())
        lines.push_back(rest);
    return lines;
}

namespace {

// One line of the table: each part padded to its column's width.
template <typename Part>
void appendLine(std::string& out, const std::vector<Part>& parts, const std::vector<std::size_t>& widths)
{
    for (std::size_t c = 0; c < parts.size(); ++c) {
        out += parts[c];
        if (c + 1 < parts.size())
            out.append(widths[c] - characters(parts[c]) + columnGap, ' ');
    }
    out.erase(out.find_last_not_of(' ') + 1);
    out += '\n';
}

} // namespace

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
    std::string out;
    for (const Cells& row : rows) {
        bool fits = true;
        for (std::size_t c = 0; c < row.size(); ++c)
            fits = fits && characters(row[c]) <= widths[c];
        if (fits) {
            appendLine(out, row, widths);
            continue;
        }
        std::vector<std::vector<std::string>> parts;
        std::size_t height = 1;
        for (std::size_t c = 0; c < row.size(); ++c) {
            parts.push_back(wrapped(row[c], widths[c]));
            height = std::max(height, parts.back().size());
        }
        for (std::size_t k = 0; k < height; ++k) {
            std::vector<std::string> line;
            for (const auto& part : parts)
                line.push_back(k < part.size() ? part[k] : "");
            appendLine(out, line, widths);
        }
    }
    return out;
}

} // namespace cli
