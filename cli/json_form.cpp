#include "json_form.h"

#include "json_writer.h"
#include "landmarks.h"

#include <string>
#include <string_view>
#include <vector>

namespace cli {
namespace {

using aircraft::Landmark;
using Kind = JsonContainer::Kind;

// The layout of a report's object and that of the objects in it.
struct ReportLayout {
    JsonLayout report;
    JsonLayout inner;
};
// As an item of --json's array, which starts a line.
constexpr ReportLayout indented = {indentedAt(1), indentedAt(2)};
constexpr ReportLayout oneLineReport = {oneLine, oneLine};

// A field's value, on one line: {"shown": ..., "value": ..., "stored": [...]}.
// This, a landmark's object and the fields' keys are written out rather
// than through JsonContainer: they are what a fleet's listing repeats
// most, and through the container they cost it up to a tenth more
// instructions.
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

// The break and key before each field's value (`,\n      "mainFuel": `),
// in the order of a report's rows: the same in every object of a layout,
// so made once.
std::vector<std::string> fieldKeys(const JsonLayout& l)
{
    std::vector<std::string> keys;
    OutputText text;
    JsonContainer fields(text, Kind::object, l);
    auto add = [&](std::string_view name) {
        const std::size_t start = text.size();
        fields.key(name);
        keys.emplace_back(text.view().substr(start));
    };
    for (const aircraft::FieldLayout& f : aircraft::fieldTable)
        add(f.name);
    return keys;
}

void appendJsonObject(OutputText& out, const Report& r, const ReportLayout& l, const std::vector<std::string>& keys)
{
    JsonContainer report(out, Kind::object, l.report);
    report.key("file");
    appendJsonString(out, r.file);
    if (!r.error.empty()) {
        report.key("error");
        appendJsonString(out, r.error);
        report.close();
        return;
    }
    report.key("capacity");
    appendInteger(out, r.capacity);
    report.key("landmarks");
    JsonContainer landmarks(out, Kind::object, l.inner);
    for (const Landmark m : aircraft::allLandmarks) {
        landmarks.key(aircraft::landmarkName(m));
        out.append("{\"value\": ");
        appendInteger(out, r.landmarks[m]);
        out.append(r.landmarks.wasFound(m) ? ", \"found\": true}" : ", \"found\": false}");
    }
    landmarks.close();
    report.key("fields");
    // By the keys made once, which hold the breaks before them; a report
    // that was read has every row.
    out.push('{');
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        out.append(keys[i]);
        appendJsonField(out, r.rows[i]);
    }
    out.append(l.inner.close);
    out.push('}');
    report.close();
}

} // namespace

// The keys are made at the first object, not at the start of every command.
void appendIndentedJson(OutputText& out, const Report& r)
{
    static const std::vector<std::string> keys = fieldKeys(indented.inner);
    appendJsonObject(out, r, indented, keys);
}

void appendOneLineJson(OutputText& out, const Report& r)
{
    static const std::vector<std::string> keys = fieldKeys(oneLineReport.inner);
    appendJsonObject(out, r, oneLineReport, keys);
}

} // namespace cli
