#pragma once

#include "aircraft_file.h"

#include <optional>
#include <string>

namespace aircraft {

// Why the file should be written only with the user's word: a listed name
// that is a link leading out of its folder (naming where it leads), or a
// file that may be no aircraft (mayBeNoAircraft). None for an ordinary
// aircraft file.
[[nodiscard]] std::optional<std::string> suspicion(const AircraftFile& file);

} // namespace aircraft
