#pragma once

#include "aircraft_file.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace aircraft {

// The positions the searches find; a page asks for the ones it needs.
enum class Landmark { nameEnd, flightBase, horsepowerOffset, colourBase };
inline constexpr std::size_t landmarkCount = 4;
// Every landmark, in the order of the enumeration.
inline constexpr std::array<Landmark, landmarkCount> allLandmarks
    = {Landmark::nameEnd, Landmark::flightBase, Landmark::horsepowerOffset, Landmark::colourBase};

struct Landmarks {
    std::array<Position, landmarkCount> at{};
    std::array<bool, landmarkCount> found{}; // false: the search fell back to its default
    [[nodiscard]] Position operator[](Landmark l) const { return at[static_cast<std::size_t>(l)]; }
    [[nodiscard]] bool wasFound(Landmark l) const { return found[static_cast<std::size_t>(l)]; }
    bool operator==(const Landmarks&) const = default;
};

// Runs the searches for the landmarks asked for; the others stay 0.
[[nodiscard]] Landmarks locate(const AircraftFile& file, std::initializer_list<Landmark> needed);
// Every landmark.
[[nodiscard]] Landmarks locateAll(const AircraftFile& file);
[[nodiscard]] std::string_view landmarkName(Landmark l);

// Why the file may be no aircraft file at all: neither the name's end nor
// the flight marker was found in it, by the searches of both in `at`. None
// where either was.
[[nodiscard]] std::optional<std::string> mayBeNoAircraft(const AircraftFile& file, const Landmarks& at);

} // namespace aircraft
