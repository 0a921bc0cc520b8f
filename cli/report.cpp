#include "report.h"

#include "error.h"
#include "name_field.h"
#include "numbers.h"
#include "table.h"
#include "text.h"

#include <algorithm>
#include <charconv>
#include <ostream>
#include <string_view>

namespace cli {
namespace {

using aircraft::Landmark;

// Whether every byte of the field's places lies inside a file of that size.
bool isInside(const aircraft::FieldLayout& f, const aircraft::Landmarks& at, std::int64_t size)
{
    for (int place = 0; place < f.places; ++place) {
        const aircraft::Position p = aircraft::fieldPosition(f, at, place);
        if (p < 1 || p - 1 + aircraft::widthBytes(f.width) > size)
            return false;
    }
    return true;
}

std::string landmarkText(const Report& r, Landmark l)
{
    return aircraft::ValueText(r.landmarks[l]) + (r.landmarks.wasFound(l) ? "" : " (default)");
}

// --- JSON ---

// Where the parts of an object break: an indented layout inside the array,
// or one line.
struct JsonLayout {
    std::string_view open; // after an object's or a member's opening brace
    std::string_view between; // between members
    std::string_view close; // before an object's closing brace
    std::string_view innerOpen, innerBetween, innerClose;
};
constexpr JsonLayout indented = {"\n    ", ",\n    ", "\n  ", "\n      ", ",\n      ", "\n    "};
constexpr JsonLayout oneLine = {"", ", ", "", "", ", ", ""};

// A number as JSON and CSV give it: to the 15 digits a double display shows.
std::string numberText(double v)
{
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return std::string(buf, end);
}

// A field's value as a script takes it: a number, the gear's word, the name.
std::optional<std::string> valueText(const FieldRow& row)
{
    if (row.value)
        return numberText(*row.value);
    if (row.isText && (row.name == nameRow || !row.shown.empty()))
        return row.shown;
    return std::nullopt;
}

std::string jsonField(const FieldRow& row)
{
    if (!row.present)
        return "null";
    const std::optional<std::string> value = valueText(row);
    return "{\"shown\": " + jsonString(row.shown) + ", \"value\": "
           + (!value      ? "null"
              : row.value ? *value
                          : jsonString(*value))
           + ", \"stored\": [" + integers(row.stored, ", ") + "]}";
}

std::string jsonObject(const Report& r, const JsonLayout& l)
{
    std::string out = "{" + std::string(l.open) + "\"file\": " + jsonString(r.file);
    if (!r.error.empty())
        return out + std::string(l.between) + "\"error\": " + jsonString(r.error) + std::string(l.close) + "}";
    out += std::string(l.between) + "\"capacity\": " + std::to_string(r.capacity) + std::string(l.between)
           + "\"landmarks\": {" + std::string(l.innerOpen);
    for (std::size_t i = 0; i < allLandmarks.size(); ++i) {
        const Landmark m = allLandmarks[i];
        out += (i == 0 ? "" : std::string(l.innerBetween)) + jsonString(aircraft::landmarkName(m)) + ": {\"value\": "
               + std::to_string(r.landmarks[m]) + ", \"found\": " + (r.landmarks.wasFound(m) ? "true" : "false") + "}";
    }
    out += std::string(l.innerClose) + "}" + std::string(l.between) + "\"fields\": {" + std::string(l.innerOpen);
    for (std::size_t i = 0; i < r.rows.size(); ++i)
        out += (i == 0 ? "" : std::string(l.innerBetween)) + jsonString(r.rows[i].name) + ": " + jsonField(r.rows[i]);
    return out + std::string(l.innerClose) + "}" + std::string(l.close) + "}";
}

// --- CSV ---

void csvLine(std::ostream& out, const std::vector<std::string>& cells)
{
    std::string line;
    for (std::size_t c = 0; c < cells.size(); ++c)
        line += (c == 0 ? "" : ",") + csvField(cells[c]);
    out << line << "\n";
}

std::vector<std::string> csvHeader()
{
    std::vector<std::string> header = {"file", "capacity"};
    for (Landmark l : allLandmarks) {
        header.emplace_back(aircraft::landmarkName(l));
        header.push_back(std::string(aircraft::landmarkName(l)) + "Found");
    }
    auto addField = [&](std::string_view name) {
        header.emplace_back(name);
        header.push_back(std::string(name) + "Value");
        header.push_back(std::string(name) + "Stored");
    };
    for (const aircraft::FieldLayout& f : aircraft::fieldTable)
        addField(f.name);
    addField(nameRow);
    header.emplace_back("error");
    return header;
}

std::vector<std::string> csvCells(const Report& r)
{
    std::vector<std::string> cells = {r.file};
    if (!r.error.empty()) {
        cells.resize(csvHeader().size() - 1);
        cells.push_back(r.error);
        return cells;
    }
    cells.push_back(std::to_string(r.capacity));
    for (Landmark l : allLandmarks) {
        cells.push_back(std::to_string(r.landmarks[l]));
        cells.push_back(r.landmarks.wasFound(l) ? "true" : "false");
    }
    for (const FieldRow& row : r.rows) {
        cells.push_back(!row.present ? "" : row.notShown ? integers(row.stored, " ") : row.shown);
        cells.push_back(valueText(row).value_or(""));
        cells.push_back(integers(row.stored, " "));
    }
    cells.emplace_back();
    return cells;
}

// --- The table for people ---

// A text cell starts with a blank, as the numbers do, so that the first
// characters of all line up.
std::string asText(std::string_view text) { return " " + plainText(text); }

// A row's text in the tables: the shown text, or for a field no page shows,
// its stored value marked so; nothing for a field past the file's end.
std::string cellText(const FieldRow& row)
{
    if (!row.present)
        return "";
    if (row.isText)
        return asText(row.shown);
    if (!row.notShown)
        return plainText(row.shown);
    std::string out;
    for (std::int64_t v : row.stored)
        out += aircraft::ValueText(v);
    return out + " (stored)";
}

// The table's row names, the first for the errors of unreadable files.
std::vector<std::string> rowNames()
{
    std::vector<std::string> names = {"", "error", "capacity"};
    for (Landmark l : allLandmarks)
        names.emplace_back(aircraft::landmarkName(l));
    for (const aircraft::FieldLayout& f : aircraft::fieldTable)
        names.emplace_back(f.name);
    names.emplace_back(nameRow);
    return names;
}

constexpr std::size_t errorRow = 1;

// A file's column: its name, then a cell for each of rowNames.
std::vector<std::string> tableColumn(const Report& r)
{
    std::vector<std::string> column = {asText(r.file)};
    if (!r.error.empty()) {
        column.push_back(asText(r.error));
        column.resize(rowNames().size());
        return column;
    }
    column.push_back("");
    column.push_back(aircraft::ValueText(r.capacity));
    for (Landmark l : allLandmarks)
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

const std::size_t nameWidth = widestOf(rowNames());
// The most a file's column may take: the rest of the line.
const std::size_t mostColumn = lineWidth - nameWidth - columnGap;

} // namespace

Report readReport(const std::string& file)
{
    using enum Landmark;
    Report r;
    r.file = file;
    try {
        aircraft::AircraftFile opened;
        opened.open(file, aircraft::AircraftFile::Access::readOnly);
        const std::int64_t size = opened.size();
        r.landmarks = aircraft::locate(opened, {nameEnd, flightBase, horsepowerOffset, colourBase});
        const aircraft::NameField name{r.landmarks[nameEnd]};
        r.capacity = name.capacity();
        for (const aircraft::FieldLayout& f : aircraft::fieldTable) {
            FieldRow& row = r.rows.emplace_back();
            row.name = f.name;
            row.present = isInside(f, r.landmarks, size);
            row.notShown = f.shown == aircraft::Shown::notShown;
            row.isText = f.shown == aircraft::Shown::gear;
            if (!row.present)
                continue;
            row.stored = aircraft::storedValues(opened, r.landmarks, f);
            row.shown = aircraft::shownText(f, row.stored);
            row.value = aircraft::typedValue(f, row.stored);
        }
        const auto bytes = opened.readBytes(aircraft::NameField::start,
                                            static_cast<std::size_t>(std::max<std::int64_t>(r.capacity, 0)));
        FieldRow& row = r.rows.emplace_back();
        row.name = nameRow;
        row.shown = aircraft::readName(opened, name);
        row.stored = {bytes.begin(), bytes.end()};
        row.isText = true;
        opened.closeAll();
    } catch (const aircraft::AircraftError& e) {
        r.error = e.what();
        r.rows.clear();
    }
    return r;
}

std::string integers(const std::vector<std::int64_t>& values, std::string_view between)
{
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i)
        out += (i == 0 ? "" : std::string(between)) + std::to_string(values[i]);
    return out;
}

Listing::Listing(Form form, std::ostream& out)
    : form_(form)
    , out_(out)
{
    if (form_ == Form::csv)
        csvLine(out_, csvHeader());
}

void Listing::add(const Report& r)
{
    switch (form_) {
    case Form::json: out_ << (first_ ? "[\n  " : ",\n  ") << jsonObject(r, indented); break;
    case Form::jsonLines: out_ << jsonObject(r, oneLine) << "\n"; break;
    case Form::csv: csvLine(out_, csvCells(r)); break;
    case Form::table: {
        std::vector<std::string> column = tableColumn(r);
        const std::size_t width = std::min(widestOf(column), mostColumn);
        if (!columns_.empty() && nameWidth + groupWidth_ + columnGap + width > lineWidth)
            printGroup();
        columns_.push_back(std::move(column));
        groupWidth_ += columnGap + width;
        break;
    }
    }
    first_ = false;
}

void Listing::finish()
{
    if (form_ == Form::json)
        out_ << (first_ ? "[]\n" : "\n]\n");
    if (!columns_.empty())
        printGroup();
}

void Listing::printGroup()
{
    const std::vector<std::string> names = rowNames();
    auto failed = [](const auto& column) { return !column[errorRow].empty(); };
    const bool anyFailed = std::any_of(columns_.begin(), columns_.end(), failed);
    const bool allFailed = std::all_of(columns_.begin(), columns_.end(), failed);
    std::vector<Cells> rows;
    // The error row where a file could not be read; the others where one could.
    for (std::size_t k = 0; k < names.size(); ++k) {
        if ((k == errorRow && !anyFailed) || (k > errorRow && allFailed))
            continue;
        Cells& row = rows.emplace_back(Cells{names[k]});
        for (const auto& column : columns_)
            row.push_back(column[k]);
    }
    std::vector<std::size_t> widest(columns_.size() + 1, mostColumn);
    widest[0] = nameWidth;
    // Groups after the first are set apart by an empty line.
    out_ << (groupPrinted_ ? "\n" : "") << alignedTable(rows, widest);
    groupPrinted_ = true;
    columns_.clear();
    groupWidth_ = 0;
}

std::string differences(const Report& a, const Report& b)
{
    std::vector<Cells> rows = {{"", asText(a.file), asText(b.file)}};
    for (std::size_t i = 0; i < a.rows.size(); ++i)
        if (cellText(a.rows[i]) != cellText(b.rows[i]))
            rows.push_back({std::string(a.rows[i].name), cellText(a.rows[i]), cellText(b.rows[i])});
    const std::size_t half = (lineWidth - nameWidth) / 2 - columnGap;
    return rows.size() == 1 ? "" : alignedTable(rows, {nameWidth, half, half});
}

} // namespace cli
