#pragma once

// What a change does to the rows it writes, as their displays show it.

#include "aircraft_file.h"
#include "field_table.h"
#include "history_format.h"
#include "landmarks.h"

#include <optional>
#include <span>
#include <vector>

namespace aircraft {

// A row a DONE writes: a field of the table, or the name (none). A field's
// rows written with it are recorded with it.
using Row = std::optional<FieldId>;

// Each row's shown text before and after the places are written, for the
// rows and those written with them.
[[nodiscard]] std::vector<FieldChange> rowChanges(const AircraftFile& file, const Landmarks& at,
                                                  std::span<const Row> rows, std::span<const Place> places);
// The rows whose bytes the places write (every landmark located in `at`).
[[nodiscard]] std::vector<Row> rowsTouched(const Landmarks& at, std::span<const Place> places);

} // namespace aircraft
