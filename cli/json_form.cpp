#include "json_form.h"

#include "landmarks.h"
#include "number_text.h"
#include "text.h"

#include <string>
#include <string_view>
#include <vector>

namespace cli {
namespace {

using aircraft::Landmark;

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
    add(nameRow);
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
    for (std::size_t i = 0; i < allLandmarks.size(); ++i) {
        const Landmark m = allLandmarks[i];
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

} // namespace

void appendIndentedJson(OutputText& out, const Report& r) { appendJsonObject(out, r, indented, indentedKeys); }

void appendOneLineJson(OutputText& out, const Report& r) { appendJsonObject(out, r, oneLine, oneLineKeys); }

} // namespace cli
