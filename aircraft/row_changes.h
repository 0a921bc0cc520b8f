#pragma once

// What a change does to the rows it writes, as their displays show it.

#include "aircraft_file.h"
#include "field_table.h"
#include "history_format.h"
#include "landmarks.h"

#include <span>
#include <vector>

namespace aircraft {

// Each row's shown text before and after the places are written, for the
// rows (each a row a DONE writes) and those written with them.
[[nodiscard]] std::vector<FieldChange> rowChanges(const AircraftFile& file, const Landmarks& at,
                                                  std::span<const FieldId> rows, std::span<const Place> places);
// One row's shown text before and after the patches are written; a row no
// page shows by its stored values.
[[nodiscard]] FieldChange rowChange(const AircraftFile& file, const Landmarks& at, const FieldLayout& row,
                                    std::span<const Patch> written);
// The rows a DONE writes whose bytes the places write (every landmark
// located in `at`): those at the file's start (the name) first, as they
// stand first in the file, then the others in the table's order.
[[nodiscard]] std::vector<FieldId> rowsTouched(const Landmarks& at, std::span<const Place> places);

} // namespace aircraft
