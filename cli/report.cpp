#include "report.h"

#include "error.h"
#include "landmarks.h"
#include "name_field.h"
#include "numbers.h"
#include "session.h"
#include "table.h"
#include "text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ostream>
#include <span>
#include <string_view>
#include <utility>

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

// The texts of 0 to 999, which most integers printed are (a name's stored
// bytes among them), to be copied rather than formatted.
struct SmallInteger {
    char digits[3];
    unsigned char size;
};
constexpr auto smallIntegers = [] {
    std::array<SmallInteger, 1000> texts{};
    for (int v = 0; v < 1000; ++v) {
        SmallInteger& t = texts[static_cast<std::size_t>(v)];
        t.size = v < 10 ? 1 : v < 100 ? 2 : 3;
        for (int k = t.size - 1, rest = v; k >= 0; --k, rest /= 10)
            t.digits[k] = static_cast<char>('0' + rest % 10);
    }
    return texts;
}();

void appendLargeInteger(OutputText& out, std::int64_t v)
{
    constexpr std::size_t most = 20; // the digits and sign of any 64-bit integer
    char* const at = out.room(most);
    out.keep(std::to_chars(at, at + most, v).ptr);
}

void appendInteger(OutputText& out, std::int64_t v)
{
    if (v < 0 || v >= 1000) {
        appendLargeInteger(out, v);
        return;
    }
    const SmallInteger& t = smallIntegers[static_cast<std::size_t>(v)];
    char* const at = out.room(sizeof t.digits);
    std::memcpy(at, t.digits, sizeof t.digits);
    out.keep(at + t.size);
}

void appendIntegers(OutputText& out, std::span<const std::int64_t> values, std::string_view between)
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out.append(between);
        appendInteger(out, values[i]);
    }
}

// A number as JSON and CSV give it: to the 15 digits a double display shows.
void appendNumber(OutputText& out, double v)
{
    // Whole numbers, most values, the quick way.
    if (v == std::trunc(v) && std::fabs(v) < 1e15) {
        appendInteger(out, static_cast<std::int64_t>(v));
        return;
    }
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    out.append({buf, end});
}

// A field's value as a script takes it, when it has one: a number, the
// gear's word, the name.
bool hasValue(const FieldRow& row) { return row.value || (row.isText && (row.padded || !row.shown.empty())); }

// A text field's value: the gear's word, the name without its padding.
std::string_view textValue(const FieldRow& row)
{
    return row.padded ? aircraft::withoutPadding(row.shown) : std::string_view(row.shown);
}

void appendJsonField(OutputText& out, const FieldRow& row)
{
    if (!row.present) {
        out.append("null");
        return;
    }
    out.append("{\"shown\": ");
    appendJsonString(out, row.shown);
    out.append(", \"value\": ");
    if (row.value)
        appendNumber(out, *row.value);
    else if (hasValue(row))
        appendJsonString(out, textValue(row));
    else
        out.append("null");
    out.append(", \"stored\": [");
    appendIntegers(out, row.stored, ", ");
    out.append("]}");
}

// One of our own names as a member's key, which needs no escapes.
void appendKey(OutputText& out, std::string_view name)
{
    out.push('"');
    out.append(name);
    out.append("\": ");
}

// A layout's text before each field's value, from what opens or separates
// it to the colon (`,\n      "mainFuel": `), in the order of a report's
// rows: the same in every object, so made once.
std::vector<std::string> fieldKeys(const JsonLayout& l)
{
    std::vector<std::string> keys;
    auto add = [&](std::string_view name) {
        OutputText key;
        key.append(keys.empty() ? l.innerOpen : l.innerBetween);
        appendKey(key, name);
        keys.emplace_back(key.view());
    };
    for (const aircraft::FieldLayout& f : aircraft::fieldTable)
        add(f.name);
    return keys;
}

const std::vector<std::string> indentedKeys = fieldKeys(indented);
const std::vector<std::string> oneLineKeys = fieldKeys(oneLine);

void appendJsonObject(OutputText& out, const Report& r, const JsonLayout& l, const std::vector<std::string>& keys)
{
    out.push('{');
    out.append(l.open);
    out.append("\"file\": ");
    appendJsonString(out, r.file);
    out.append(l.between);
    if (!r.error.empty()) {
        out.append("\"error\": ");
        appendJsonString(out, r.error);
        out.append(l.close);
        out.push('}');
        return;
    }
    out.append("\"capacity\": ");
    appendInteger(out, r.capacity);
    out.append(l.between);
    out.append("\"landmarks\": {");
    out.append(l.innerOpen);
    for (std::size_t i = 0; i < aircraft::allLandmarks.size(); ++i) {
        const Landmark m = aircraft::allLandmarks[i];
        if (i > 0)
            out.append(l.innerBetween);
        appendKey(out, aircraft::landmarkName(m));
        out.append("{\"value\": ");
        appendInteger(out, r.landmarks[m]);
        out.append(r.landmarks.wasFound(m) ? ", \"found\": true}" : ", \"found\": false}");
    }
    out.append(l.innerClose);
    out.push('}');
    out.append(l.between);
    out.append("\"fields\": {");
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        out.append(keys[i]);
        appendJsonField(out, r.rows[i]);
    }
    out.append(l.innerClose);
    out.push('}');
    out.append(l.close);
    out.push('}');
}

// --- CSV ---

std::vector<std::string> csvHeader()
{
    std::vector<std::string> header = {"file", "capacity"};
    for (Landmark l : aircraft::allLandmarks) {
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
    header.emplace_back("error");
    return header;
}

const std::size_t csvColumns = csvHeader().size();

void appendCsvHeader(OutputText& out)
{
    const std::vector<std::string> header = csvHeader();
    for (std::size_t c = 0; c < header.size(); ++c) {
        if (c > 0)
            out.push(',');
        appendCsvField(out, header[c]);
    }
    out.push('\n');
}

void appendCsvLine(OutputText& out, const Report& r)
{
    appendCsvField(out, r.file);
    if (!r.error.empty()) {
        for (std::size_t c = 1; c < csvColumns; ++c)
            out.push(',');
        appendCsvField(out, r.error);
        out.push('\n');
        return;
    }
    out.push(',');
    appendInteger(out, r.capacity);
    for (Landmark l : aircraft::allLandmarks) {
        out.push(',');
        appendInteger(out, r.landmarks[l]);
        out.append(r.landmarks.wasFound(l) ? ",true" : ",false");
    }
    OutputText stored;
    for (const FieldRow& row : r.rows) {
        stored.clear();
        appendIntegers(stored, row.stored, " ");
        out.push(',');
        if (row.present)
            appendCsvField(out, row.notShown ? stored.view() : row.shown);
        out.push(',');
        if (row.value)
            appendNumber(out, *row.value);
        else if (hasValue(row))
            appendCsvField(out, textValue(row));
        out.push(',');
        appendCsvField(out, stored.view());
    }
    out.append(",\n");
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
        return asText(textValue(row));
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
    for (Landmark l : aircraft::allLandmarks)
        names.emplace_back(aircraft::landmarkName(l));
    for (const aircraft::FieldLayout& f : aircraft::fieldTable)
        names.emplace_back(f.name);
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
    r.rows.resize(aircraft::fieldTable.size());
    try {
        aircraft::Session session;
        session.open(file, aircraft::AircraftFile::Access::readOnly, aircraft::cliProgram, histories);
        r.notices = session.takeNotices();
        const aircraft::AircraftFile& opened = session.file();
        const std::int64_t size = opened.sizeWhenOpened();
        r.landmarks = aircraft::locateAll(opened);
        if (std::optional<std::string> why = aircraft::mayBeNoAircraft(opened, r.landmarks))
            r.notices.push_back(std::move(*why));
        r.capacity = aircraft::NameField{r.landmarks[nameEnd]}.capacity();
        for (std::size_t k = 0; k < aircraft::fieldTable.size(); ++k) {
            const aircraft::FieldLayout& f = aircraft::fieldTable[k];
            FieldRow& row = r.rows[k];
            row.name = f.name;
            row.present = aircraft::liesWithin(f, r.landmarks, size);
            row.notShown = f.shown == aircraft::Shown::notShown;
            row.padded = f.width == aircraft::Width::text;
            row.isText = f.shown == aircraft::Shown::gear || row.padded;
            row.stored.clear();
            row.shown.clear();
            row.value.reset();
            if (!row.present)
                continue;
            aircraft::storedValues(opened, r.landmarks, f, row.stored);
            row.shown = aircraft::shownText(f, row.stored);
            row.value = aircraft::typedValue(f, row.stored);
        }
        session.close();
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
    OutputText out;
    appendIntegers(out, values, between);
    return std::string(out.view());
}

Listing::Listing(Form form, std::ostream& out)
    : form_(form)
    , out_(out)
{
    if (form_ == Form::csv) {
        appendCsvHeader(buffer_);
        out_ << buffer_.view();
    }
}

void Listing::add(const Report& r)
{
    buffer_.clear();
    switch (form_) {
    case Form::json:
        buffer_.append(first_ ? "[\n  " : ",\n  ");
        appendJsonObject(buffer_, r, indented, indentedKeys);
        break;
    case Form::jsonLines:
        appendJsonObject(buffer_, r, oneLine, oneLineKeys);
        buffer_.push('\n');
        break;
    case Form::csv: appendCsvLine(buffer_, r); break;
    case Form::table: {
        std::vector<std::string> column = tableColumn(r);
        std::vector<std::size_t> cellWidths;
        cellWidths.reserve(column.size());
        for (const std::string& cell : column)
            cellWidths.push_back(characters(cell));
        const std::size_t width = std::min(*std::max_element(cellWidths.begin(), cellWidths.end()), mostColumn);
        if (!columns_.empty() && nameWidth + groupWidth_ + columnGap + width > lineWidth)
            printGroup();
        columns_.push_back(std::move(column));
        cellWidths_.push_back(std::move(cellWidths));
        columnWidths_.push_back(width);
        groupWidth_ += columnGap + width;
        break;
    }
    }
    out_ << buffer_.view();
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
            widths[0] = std::max(widths[0], rowNames[k].size()); // our names, in ASCII
    widths.insert(widths.end(), columnWidths_.begin(), columnWidths_.end());
    // Groups after the first are set apart by an empty line.
    buffer_.clear();
    if (groupPrinted_)
        buffer_.push('\n');
    std::vector<Cell> row;
    for (std::size_t k = 0; k < rowNames.size(); ++k) {
        if (!printed(k))
            continue;
        row.assign(1, {rowNames[k], rowNames[k].size()}); // our names, in ASCII
        for (std::size_t c = 0; c < columns_.size(); ++c)
            row.push_back({columns_[c][k], cellWidths_[c][k]});
        appendRow(buffer_, row, widths);
    }
    out_ << buffer_.view();
    buffer_.clear();
    groupPrinted_ = true;
    columns_.clear();
    cellWidths_.clear();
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
