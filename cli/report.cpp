#include "report.h"

#include "changes.h"
#include "error.h"
#include "name_field.h"
#include "numbers.h"
#include "table.h"
#include "text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>
#include <span>
#include <string_view>

namespace cli {
namespace {

using aircraft::Landmark;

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

void appendInteger(std::string& out, std::int64_t v)
{
    char buf[24];
    const char* const end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    out.append(buf, static_cast<std::size_t>(end - buf));
}

void appendIntegers(std::string& out, std::span<const std::int64_t> values, std::string_view between)
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += between;
        appendInteger(out, values[i]);
    }
}

// A number as JSON and CSV give it: to the 15 digits a double display shows.
void appendNumber(std::string& out, double v)
{
    // Whole numbers, most values, the quick way.
    if (v == std::trunc(v) && std::fabs(v) < 1e15) {
        appendInteger(out, static_cast<std::int64_t>(v));
        return;
    }
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    out.append(buf, end);
}

// A field's value as a script takes it, when it has one: a number, the
// gear's word, the name.
bool hasValue(const FieldRow& row) { return row.value || (row.isText && (row.name == nameRow || !row.shown.empty())); }

void appendJsonField(std::string& out, const FieldRow& row)
{
    if (!row.present) {
        out += "null";
        return;
    }
    out += "{\"shown\": ";
    appendJsonString(out, row.shown);
    out += ", \"value\": ";
    if (row.value)
        appendNumber(out, *row.value);
    else if (hasValue(row))
        appendJsonString(out, row.shown);
    else
        out += "null";
    out += ", \"stored\": [";
    appendIntegers(out, row.stored, ", ");
    out += "]}";
}

// One of our own names as a member's key, which needs no escapes.
void appendKey(std::string& out, std::string_view name)
{
    out += '"';
    out += name;
    out += "\": ";
}

// A layout's text before each field's value, from what opens or separates
// it to the colon (`,\n      "mainFuel": `), in the order of a report's
// rows: the same in every object, so made once.
std::vector<std::string> fieldKeys(const JsonLayout& l)
{
    std::vector<std::string> keys;
    auto add = [&](std::string_view name) {
        std::string key(keys.empty() ? l.innerOpen : l.innerBetween);
        appendKey(key, name);
        keys.push_back(std::move(key));
    };
    for (const aircraft::FieldLayout& f : aircraft::fieldTable)
        add(f.name);
    add(nameRow);
    return keys;
}

const std::vector<std::string> indentedKeys = fieldKeys(indented);
const std::vector<std::string> oneLineKeys = fieldKeys(oneLine);

void appendJsonObject(std::string& out, const Report& r, const JsonLayout& l, const std::vector<std::string>& keys)
{
    out += '{';
    out += l.open;
    out += "\"file\": ";
    appendJsonString(out, r.file);
    out += l.between;
    if (!r.error.empty()) {
        out += "\"error\": ";
        appendJsonString(out, r.error);
        out += l.close;
        out += '}';
        return;
    }
    out += "\"capacity\": ";
    appendInteger(out, r.capacity);
    out += l.between;
    out += "\"landmarks\": {";
    out += l.innerOpen;
    for (std::size_t i = 0; i < allLandmarks.size(); ++i) {
        const Landmark m = allLandmarks[i];
        if (i > 0)
            out += l.innerBetween;
        appendKey(out, aircraft::landmarkName(m));
        out += "{\"value\": ";
        appendInteger(out, r.landmarks[m]);
        out += r.landmarks.wasFound(m) ? ", \"found\": true}" : ", \"found\": false}";
    }
    out += l.innerClose;
    out += '}';
    out += l.between;
    out += "\"fields\": {";
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        out += keys[i];
        appendJsonField(out, r.rows[i]);
    }
    out += l.innerClose;
    out += '}';
    out += l.close;
    out += '}';
}

// --- CSV ---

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

const std::size_t csvColumns = csvHeader().size();

void appendCsvHeader(std::string& out)
{
    const std::vector<std::string> header = csvHeader();
    for (std::size_t c = 0; c < header.size(); ++c) {
        if (c > 0)
            out += ',';
        appendCsvField(out, header[c]);
    }
    out += '\n';
}

void appendCsvLine(std::string& out, const Report& r)
{
    appendCsvField(out, r.file);
    if (!r.error.empty()) {
        out.append(csvColumns - 1, ',');
        appendCsvField(out, r.error);
        out += '\n';
        return;
    }
    out += ',';
    appendInteger(out, r.capacity);
    for (Landmark l : allLandmarks) {
        out += ',';
        appendInteger(out, r.landmarks[l]);
        out += r.landmarks.wasFound(l) ? ",true" : ",false";
    }
    std::string stored;
    for (const FieldRow& row : r.rows) {
        stored.clear();
        appendIntegers(stored, row.stored, " ");
        out += ',';
        if (row.present)
            appendCsvField(out, row.notShown ? stored : row.shown);
        out += ',';
        if (row.value)
            appendNumber(out, *row.value);
        else if (hasValue(row))
            appendCsvField(out, row.shown);
        out += ',';
        appendCsvField(out, stored);
    }
    out += ",\n";
}

// --- The table for people ---

// A text cell starts with a blank, as the numbers do, so that the first
// characters of all line up.
std::string asText(std::string_view text)
{
    // Inserted, not concatenated: GCC 12 at -O3 warns falsely about the sum.
    return plainText(text).insert(0, 1, ' ');
}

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
std::vector<std::string> makeRowNames()
{
    std::vector<std::string> names = {"", "error", "capacity"};
    for (Landmark l : allLandmarks)
        names.emplace_back(aircraft::landmarkName(l));
    for (const aircraft::FieldLayout& f : aircraft::fieldTable)
        names.emplace_back(f.name);
    names.emplace_back(nameRow);
    return names;
}

const std::vector<std::string> rowNames = makeRowNames();
constexpr std::size_t errorRow = 1;

// A file's column: its name, then a cell for each of rowNames.
std::vector<std::string> tableColumn(const Report& r)
{
    std::vector<std::string> column;
    column.reserve(rowNames.size());
    column.push_back(asText(r.file));
    if (!r.error.empty()) {
        column.push_back(asText(r.error));
        column.resize(rowNames.size());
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

const std::size_t nameWidth = widestOf(rowNames);
// The most a file's column may take: the rest of the line.
const std::size_t mostColumn = lineWidth - nameWidth - columnGap;

} // namespace

void readReport(const std::string& file, Report& r, const aircraft::HistoryIndex* histories)
{
    using enum Landmark;
    r.file = file;
    r.error.clear();
    r.notices.clear();
    r.rows.resize(aircraft::fieldTable.size() + 1);
    try {
        aircraft::AircraftFile opened;
        opened.open(file, aircraft::AircraftFile::Access::readOnly, aircraft::cliProgram, histories);
        r.notices = aircraft::takeNotices(opened);
        const std::int64_t size = opened.sizeWhenOpened();
        r.landmarks = aircraft::locate(opened, {nameEnd, flightBase, horsepowerOffset, colourBase});
        const aircraft::NameField name{r.landmarks[nameEnd]};
        r.capacity = name.capacity();
        for (std::size_t k = 0; k < aircraft::fieldTable.size(); ++k) {
            const aircraft::FieldLayout& f = aircraft::fieldTable[k];
            FieldRow& row = r.rows[k];
            row.name = f.name;
            row.present = aircraft::liesWithin(f, r.landmarks, size);
            row.notShown = f.shown == aircraft::Shown::notShown;
            row.isText = f.shown == aircraft::Shown::gear;
            row.stored.clear();
            row.shown.clear();
            row.value.reset();
            if (!row.present)
                continue;
            const aircraft::StoredPlaces stored = aircraft::storedValues(opened, r.landmarks, f);
            row.stored.assign(stored.begin(), stored.begin() + f.places);
            row.shown = aircraft::shownText(f, stored);
            row.value = aircraft::typedValue(f, stored);
        }
        // The name field ends inside the window of its search, well within
        // the bytes held.
        const auto bytes = opened.firstBytes().subspan(aircraft::NameField::start - 1,
                                                       static_cast<std::size_t>(std::max<std::int64_t>(r.capacity, 0)));
        FieldRow& row = r.rows.back();
        row.name = nameRow;
        row.present = true;
        row.shown = aircraft::readName(opened, name);
        row.stored.assign(bytes.begin(), bytes.end());
        row.value.reset();
        row.notShown = false;
        row.isText = true;
        opened.closeAll();
    } catch (const aircraft::AircraftError& e) {
        r.error = e.what();
        r.rows.clear();
    }
}

Report readReport(const std::string& file)
{
    Report r;
    readReport(file, r);
    return r;
}

std::string integers(std::span<const std::int64_t> values, std::string_view between)
{
    std::string out;
    appendIntegers(out, values, between);
    return out;
}

Listing::Listing(Form form, std::ostream& out)
    : form_(form)
    , out_(out)
{
    if (form_ == Form::csv) {
        appendCsvHeader(buffer_);
        out_ << buffer_;
    }
}

void Listing::add(const Report& r)
{
    buffer_.clear();
    switch (form_) {
    case Form::json:
        buffer_ += first_ ? "[\n  " : ",\n  ";
        appendJsonObject(buffer_, r, indented, indentedKeys);
        break;
    case Form::jsonLines:
        appendJsonObject(buffer_, r, oneLine, oneLineKeys);
        buffer_ += '\n';
        break;
    case Form::csv: appendCsvLine(buffer_, r); break;
    case Form::table: {
        std::vector<std::string> column = tableColumn(r);
        const std::size_t width = std::min(widestOf(column), mostColumn);
        if (!columns_.empty() && nameWidth + groupWidth_ + columnGap + width > lineWidth)
            printGroup();
        columns_.push_back(std::move(column));
        columnWidths_.push_back(width);
        groupWidth_ += columnGap + width;
        break;
    }
    }
    out_ << buffer_;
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
    auto failed = [](const auto& column) { return !column[errorRow].empty(); };
    const bool anyFailed = std::any_of(columns_.begin(), columns_.end(), failed);
    const bool allFailed = std::all_of(columns_.begin(), columns_.end(), failed);
    // The error row where a file could not be read; the others where one could.
    auto printed = [&](std::size_t k) { return !((k == errorRow && !anyFailed) || (k > errorRow && allFailed)); };
    std::vector<std::size_t> widths(1, 0);
    for (std::size_t k = 0; k < rowNames.size(); ++k)
        if (printed(k))
            widths[0] = std::max(widths[0], characters(rowNames[k]));
    widths.insert(widths.end(), columnWidths_.begin(), columnWidths_.end());
    // Groups after the first are set apart by an empty line.
    buffer_.clear();
    if (groupPrinted_)
        buffer_ += '\n';
    std::vector<std::string_view> row;
    for (std::size_t k = 0; k < rowNames.size(); ++k) {
        if (!printed(k))
            continue;
        row.assign(1, rowNames[k]);
        for (const auto& column : columns_)
            row.emplace_back(column[k]);
        appendRow(buffer_, row, widths);
    }
    out_ << buffer_;
    buffer_.clear();
    groupPrinted_ = true;
    columns_.clear();
    columnWidths_.clear();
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
