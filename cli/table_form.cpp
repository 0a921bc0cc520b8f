#include "table_form.h"

#include "landmarks.h"
#include "numbers.h"
#include "table.h"
#include "text.h"

#include <algorithm>
#include <utility>

namespace cli {
namespace {

using aircraft::Landmark;

std::string landmarkText(const Report& r, Landmark l)
{
    return aircraft::ValueText(r.landmarks[l]) + (r.landmarks.wasFound(l) ? "" : " (default)");
}

// The table's row names, the first for the errors of unreadable files.
std::vector<std::string> makeRowNames()
{
    std::vector<std::string> names = {"", "error", "capacity"};
    for (Landmark l : aircraft::allLandmarks)
        names.emplace_back(aircraft::landmarkName(l));
    for (const aircraft::FieldLayout& f : aircraft::fieldTable)
        names.emplace_back(f.name);
    return names;
}

// Made at the first table, not at the start of every command.
const std::vector<std::string>& rowNames()
{
    static const std::vector<std::string> names = makeRowNames();
    return names;
}

constexpr std::size_t errorRow = 1;

// A file's column: its name, then a cell for each of the rows.
std::vector<std::string> tableColumn(const Report& r)
{
    std::vector<std::string> column;
    const std::size_t rows = rowNames().size();
    column.reserve(rows);
    column.push_back(asText(r.file));
    if (!r.error.empty()) {
        column.push_back(asText(r.error));
        column.resize(rows);
        return column;
    }
    column.push_back("");
    column.push_back(aircraft::ValueText(r.capacity));
    for (Landmark l : aircraft::allLandmarks)
        column.push_back(landmarkText(r, l));
    for (const FieldRow& row : r.rows)
        column.push_back(cellText(row));
    return column;
}

std::size_t widestOf(const std::vector<std::string>& cells)
{
    std::size_t widest = 0;
    for (const std::string& c : cells)
        widest = std::max(widest, characters(c));
    return widest;
}

} // namespace

std::string asText(std::string_view text)
{
    // Inserted, not concatenated: GCC 12 at -O3 warns falsely about the sum.
    return plainText(text).insert(0, 1, ' ');
}

std::string cellText(const FieldRow& row)
{
    if (!row.present)
        return "";
    if (row.isText)
        return asText(textValue(row));
    if (!row.notShown)
        return plainText(row.shown);
    std::string out;
    for (std::int64_t v : row.stored)
        out += aircraft::ValueText(v);
    return out + " (stored)";
}

std::size_t rowNameWidth()
{
    static const std::size_t width = widestOf(rowNames());
    return width;
}

void TableForm::add(OutputText& out, const Report& r)
{
    std::vector<std::string> column = tableColumn(r);
    std::vector<std::size_t> cellWidths;
    cellWidths.reserve(column.size());
    for (const std::string& cell : column)
        cellWidths.push_back(characters(cell));
    const std::size_t nameWidth = rowNameWidth();
    // The most a file's column may take: the rest of the line.
    const std::size_t mostColumn = lineWidth - nameWidth - columnGap;
    const std::size_t width = std::min(*std::max_element(cellWidths.begin(), cellWidths.end()), mostColumn);
    if (!columns_.empty() && nameWidth + groupWidth_ + columnGap + width > lineWidth)
        appendGroup(out);
    columns_.push_back(std::move(column));
    cellWidths_.push_back(std::move(cellWidths));
    columnWidths_.push_back(width);
    groupWidth_ += columnGap + width;
}

void TableForm::finish(OutputText& out)
{
    if (!columns_.empty())
        appendGroup(out);
}

void TableForm::appendGroup(OutputText& out)
{
    const std::vector<std::string>& names = rowNames();
    auto failed = [](const auto& column) { return !column[errorRow].empty(); };
    const bool anyFailed = std::any_of(columns_.begin(), columns_.end(), failed);
    const bool allFailed = std::all_of(columns_.begin(), columns_.end(), failed);
    // The error row where a file could not be read; the others where one could.
    auto printed = [&](std::size_t k) { return !((k == errorRow && !anyFailed) || (k > errorRow && allFailed)); };
    std::vector<std::size_t> widths(1, 0);
    for (std::size_t k = 0; k < names.size(); ++k)
        if (printed(k))
            widths[0] = std::max(widths[0], names[k].size()); // our names, in ASCII
    widths.insert(widths.end(), columnWidths_.begin(), columnWidths_.end());
    // Groups after the first are set apart by an empty line.
    if (groupPrinted_)
        out.push('\n');
    std::vector<Cell> row;
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (!printed(k))
            continue;
        row.assign(1, {names[k], names[k].size()}); // our names, in ASCII
        for (std::size_t c = 0; c < columns_.size(); ++c)
            row.push_back({columns_[c][k], cellWidths_[c][k]});
        appendRow(out, row, widths);
    }
    groupPrinted_ = true;
    columns_.clear();
    cellWidths_.clear();
    columnWidths_.clear();
    groupWidth_ = 0;
}

} // namespace cli
