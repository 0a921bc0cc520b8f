#pragma once

// What `show` and `diff` tell of one aircraft file, read as the pages read
// it. The forms print it: `listing` for show, `diff_form` for diff.

#include "field_table.h"
#include "history_index.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// One field as the file holds it.
struct FieldRow {
    std::string_view name;
    bool present = true; // false: the field reaches past the end of the file, and nothing else is set
    std::string shown; // what the page's display shows when prepared
    std::vector<std::int64_t> stored; // each place as stored; the name's bytes
    // In the units a user types; none where the display shows no number (the
    // gear, the name, a blank colour slot, the rows no page shows).
    std::optional<double> value;
    bool notShown = false; // written only with another field, shown by no page
    bool isText = false; // the gear type and the name, which are no numbers
    bool padded = false; // a text padded to its field (the name): its value is without the padding
};

struct Report {
    std::string file; // as given
    std::string error; // why the file could not be read; then nothing below is set
    std::int64_t capacity = 0;
    aircraft::Landmarks landmarks;
    std::vector<FieldRow> rows; // the field table's order
    // What the file's history told at the open, and why the file may be no
    // aircraft file: told, and the file shown all the same.
    std::vector<std::string> notices;
};

// Opens the file for reading only, reads every field as a page would, and
// closes it; a file that cannot be read gives a report with its error.
[[nodiscard]] Report readReport(const std::string& file);
// The same into `r`, whose room is used again; `histories` as
// Session::open takes it.
void readReport(const std::string& file, Report& r, const aircraft::HistoryIndex* histories = nullptr);

// A field's value as a script takes it, when it has one: a number, the
// gear's word, the name.
[[nodiscard]] bool hasValue(const FieldRow& row);
// A text field's value: the gear's word, the name without its padding.
[[nodiscard]] std::string_view textValue(const FieldRow& row);

} // namespace cli
