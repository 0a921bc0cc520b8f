#pragma once

// What `show` and `diff` tell of one aircraft file, and the forms they
// print it in.

#include "field_table.h"
#include "history_index.h"
#include "output_text.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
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

// The integers with `between` between them.
[[nodiscard]] std::string integers(std::span<const std::int64_t> values, std::string_view between);

// The forms `show` prints, each file's part as soon as it is read.
enum class Form { table, json, jsonLines, csv };

class Listing {
public:
    Listing(Form form, std::ostream& out);
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;
    // Prints the report, or for the table holds it until its group of
    // columns is full.
    void add(const Report& r);
    // Prints what is held and what ends the listing.
    void finish();

private:
    void printGroup();

    Form form_;
    std::ostream& out_;
    bool first_ = true;
    OutputText buffer_; // a file's part, kept to be filled again
    // The table's columns not yet printed, each a file's cells and their
    // widths, the width of each column and the width they take together.
    std::vector<std::vector<std::string>> columns_;
    std::vector<std::vector<std::size_t>> cellWidths_;
    std::vector<std::size_t> columnWidths_;
    std::size_t groupWidth_ = 0;
    bool groupPrinted_ = false;
};

// The rows of two files' table whose texts differ; empty when none does.
[[nodiscard]] std::string differences(const Report& a, const Report& b);

} // namespace cli
