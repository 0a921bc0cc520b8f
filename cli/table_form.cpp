/*
 * Lays reports out side by side as columns of text, as many as a line holds. add turns a report
 * into cells, prints the held columns first if the new one would overflow the line, then holds it;
 * finish must follow the last add, or the last group is never printed. A column has one cell per
 * row name, in the same order, and appendGroup finds cells by that rule.
 */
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

// The table's row names, the first for the errors of unreadable files.
std::vector<std::string> makeRowNames()
{
    // appendColumn makes its cells in this same order: file name, error, capacity, landmarks,
    // fields. A row added here needs its cell there, or later cells land beside the wrong names.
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

void appendAsText(OutputText& out, std::string_view text)
{
    out.push(' ');
    appendPlainText(out, text);
}

void appendCellText(OutputText& out, const FieldRow& row)
{
    if (!row.present)
        return;
    if (row.isText) {
        appendAsText(out, textValue(row));
        return;
    }
    if (!row.notShown) {
        appendPlainText(out, row.shown);
        return;
    }
    for (std::int64_t v : row.stored)
        out.append(aircraft::ValueText(v));
    out.append(" (stored)");
}

// A file's column into `text`, each cell after the one before: its name,
// then a cell for each of the rows.
void appendColumn(OutputText& text, std::vector<TableForm::CellAt>& cells, const Report& r)
{
    // Offsets are kept rather than views, as add later copies the text behind that of the columns
    // held and shifts them.
    auto cell = [&](auto append) {
        const std::size_t at = text.size();
        append();
        const std::string_view made = text.view().substr(at);
        cells.push_back({at, made.size(), characters(made)});
    };
    cell([&] { appendAsText(text, r.file); });
    if (!r.error.empty()) {
        cell([&] { appendAsText(text, r.error); });
        // The name and error cells are made already; empty ones fill the rest, so that a failed
        // column is as long as the others: with 30 names, 28 are added.
        cells.resize(cells.size() + rowNames().size() - 2, {text.size(), 0, 0});
        return;
    }
    // A file that was read still needs its cell in the error row, left empty.
    cell([] {});
    cell([&] { text.append(aircraft::ValueText(r.capacity)); });
    for (Landmark l : aircraft::allLandmarks)
        cell([&] {
            text.append(aircraft::ValueText(r.landmarks[l]));
            if (!r.landmarks.wasFound(l))
                text.append(" (default)");
        });
    for (const FieldRow& row : r.rows)
        cell([&] { appendCellText(text, row); });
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
    OutputText out;
    appendAsText(out, text);
    return std::string(out.view());
}

std::string cellText(const FieldRow& row)
{
    OutputText out;
    appendCellText(out, row);
    return std::string(out.view());
}

std::size_t rowNameWidth()
{
    static const std::size_t width = widestOf(rowNames());
    return width;
}

void TableForm::add(OutputText& out, const Report& r)
{
    columnText_.clear();
    column_.clear();
    appendColumn(columnText_, column_, r);
    std::size_t widest = 0;
    for (const CellAt& cell : column_)
        widest = std::max(widest, cell.width);
    const std::size_t nameWidth = rowNameWidth();
    // The most a file's column may take: the rest of the line.
    const std::size_t mostColumn = lineWidth - nameWidth - columnGap;
    const std::size_t width = std::min(widest, mostColumn);
    // groupWidth_ counts a gap before each held column. With names 20 wide and two columns of 18
    // held it is 40: another 18 makes 20 + 40 + 2 + 18 = 80 and fits, while 19 prints the group
    // first.
    if (!columnWidths_.empty() && nameWidth + groupWidth_ + columnGap + width > lineWidth)
        appendGroup(out);
    const std::size_t at = texts_.size();
    texts_.append(columnText_.view());
    for (const CellAt& cell : column_)
        cells_.push_back({at + cell.at, cell.size, cell.width});
    columnWidths_.push_back(width);
    groupWidth_ += columnGap + width;
}

void TableForm::finish(OutputText& out)
{
    if (!columnWidths_.empty())
        appendGroup(out);
}

void TableForm::appendGroup(OutputText& out)
{
    const std::vector<std::string>& names = rowNames();
    const std::size_t columns = columnWidths_.size();
    // Cells lie column after column: with 30 names, row 1 of column 2 is at 2 * 30 + 1 = 61.
    auto cellOf = [&](std::size_t c, std::size_t k) -> const CellAt& { return cells_[c * names.size() + k]; };
    std::size_t failures = 0;
    // A failure's cell has at least its leading blank, so an empty one means that the file was
    // read.
    for (std::size_t c = 0; c < columns; ++c)
        if (cellOf(c, errorRow).size > 0)
            ++failures;
    const bool anyFailed = failures > 0;
    const bool allFailed = failures == columns;
    // The error row where a file could not be read; the others where one could.
    auto printed = [&](std::size_t k) { return !((k == errorRow && !anyFailed) || (k > errorRow && allFailed)); };
    // Only the names printed here count, so the first column may be narrower than the rowNameWidth
    // that add reckoned with, but not wider.
    std::vector<std::size_t> widths(1, 0);
    for (std::size_t k = 0; k < names.size(); ++k)
        if (printed(k))
            widths[0] = std::max(widths[0], names[k].size()); // our names, in ASCII
    widths.insert(widths.end(), columnWidths_.begin(), columnWidths_.end());
    // Groups after the first are set apart by an empty line.
    if (groupPrinted_)
        out.push('\n');
    // The row's cells are views into texts_, so it is cleared only after the last row is printed.
    const std::string_view texts = texts_.view();
    std::vector<Cell> row;
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (!printed(k))
            continue;
        row.assign(1, {names[k], names[k].size()}); // our names, in ASCII
        for (std::size_t c = 0; c < columns; ++c) {
            const CellAt& cell = cellOf(c, k);
            row.push_back({texts.substr(cell.at, cell.size), cell.width});
        }
        appendRow(out, row, widths);
    }
    groupPrinted_ = true;
    texts_.clear();
    cells_.clear();
    columnWidths_.clear();
    groupWidth_ = 0;
}

} // namespace cli
