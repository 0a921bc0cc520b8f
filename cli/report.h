#pragma once

// What `show` and `diff` tell of one aircraft file, and the forms they
// print it in.

#include "field_table.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

inline constexpr std::array allLandmarks = {aircraft::Landmark::nameEnd, aircraft::Landmark::flightBase,
                                            aircraft::Landmark::horsepowerOffset, aircraft::Landmark::colourBase};

// The name's row in every listing, after the field table's rows.
inline constexpr std::string_view nameRow = "name";

// One field as the file holds it.
struct FieldRow {
    std::string_view name;
    std::string shown; // what the page's display shows when prepared
    std::vector<std::int64_t> stored; // each place as stored; the name's bytes
    bool notShown; // written only with another field, shown by no page
};

struct Report {
    std::string file; // as given
    std::int64_t capacity = 0;
    aircraft::Landmarks landmarks;
    std::vector<FieldRow> rows; // the field table's order, then the name
};

// Opens the file, reads every field as a page would, and closes it.
// Throws aircraft::AircraftError.
[[nodiscard]] Report readReport(const std::string& file);

// The integers with `between` between them.
[[nodiscard]] std::string integers(const std::vector<std::int64_t>& values, std::string_view between);

// A row's text in the tables for people: the shown text, or for a field no
// page shows, its stored value marked so.
[[nodiscard]] std::string cellText(const FieldRow& row);

// Aligned columns, two blanks apart, each line ended by a line feed.
[[nodiscard]] std::string alignedTable(const std::vector<std::vector<std::string>>& rows);

// One column per file, one row per landmark and field.
[[nodiscard]] std::string peopleTable(const std::vector<Report>& reports);
// The rows of two files' table whose texts differ; empty when none does.
[[nodiscard]] std::string differences(const Report& a, const Report& b);
[[nodiscard]] std::string json(const std::vector<Report>& reports);
[[nodiscard]] std::string csv(const std::vector<Report>& reports);

} // namespace cli
