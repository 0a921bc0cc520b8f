#pragma once

#include "aircraft_file.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace aircraft {

// The aircraft's display name: bytes 9 to nameEnd.
struct NameField {
    static constexpr Position start = 9;
    Position nameEnd = 0; // 0: no name terminator was found
    std::int64_t capacity() const { return nameEnd - (start - 1); }
    static NameField locate(const AircraftFile& file);
};

// The flight model, found by its marker; the horsepower field moves with
// the simulator version the file was made for.
struct FlightBlock {
    Position flightBase = 0;
    std::int64_t horsepowerOffset = 0;
    static Position findFlightBase(const AircraftFile& file);
    static std::int64_t probeHorsepower(const AircraftFile& file);
};

// Eleven colour slots, found by their marker.
struct ColourTable {
    Position colourBase = 0;
    static Position findColourBase(const AircraftFile& file);
};

// What a page has located; a page fills only the parts it searched for.
struct Landmarks {
    FlightBlock flight;
    ColourTable colours;
};

enum class Anchor { flightBase, horsepower, colourBase };
enum class Width { int16, int32 };

// How a stored value is shown.
enum class Shown {
    value, // the value
    sumOfHalves, // the two halves added as a 32-bit integer
    per20480, // value / 20480, double
    timesThrust, // value * thrustScale, double
    per512Single, // value / 512, single
    colour, // value + 4096
    colourOrBlank, // value + 4096, a stored 0 shown as " "
    gear, // "FIX" for 0, "RET" for 256, else nothing
    notShown,
};

// How the number x read from the entry becomes the stored value.
enum class Written { x, zero, half, times20480, times85000, perThrust, times512, minus4096 };

inline constexpr double thrustScale = 13.67188;

// One row of the field table. A row with `with` set is written whenever the
// row of that name is, from the same x, after it.
struct FieldSpec {
    std::string_view name;
    Anchor anchor;
    int offset;
    int places; // 2 for the fuel halves, at offset and offset + 2
    Width width;
    Shown shown;
    Written written;
    std::string_view with = {};
};

extern const std::span<const FieldSpec> fieldSpecs;

// The row of that name; throws std::out_of_range for an unknown one.
const FieldSpec& fieldSpec(std::string_view name);

Position fieldPosition(const FieldSpec& field, const Landmarks& at, int place = 0);

// Reads the field and formats it for its display.
std::string showField(const AircraftFile& file, const Landmarks& at, const FieldSpec& field);

// Writes x into the field and into every row written with it. Every value is
// rounded, narrowed and checked against the file's end before the first byte
// is written; any failure throws AircraftError and leaves the file untouched.
void writeField(AircraftFile& file, const Landmarks& at, const FieldSpec& field, double x);
// parseEntry, then writeField.
void writeEntry(AircraftFile& file, const Landmarks& at, const FieldSpec& field, std::string_view text);

// The shown name (UTF-8): at most 24 bytes from position 9 to nameEnd, cut at
// the first zero byte.
std::string readName(const AircraftFile& file, const NameField& field);
// Writes the name (UTF-8, stored as Windows-1252) from position 9 and pads
// with spaces up to nameEnd. Refused when no name field was found or the name
// is longer than the capacity.
void writeName(AircraftFile& file, const NameField& field, std::string_view utf8);

// Windows-1252 conversions; a character without a counterpart becomes '?'.
std::string toCp1252(std::string_view utf8);
std::string fromCp1252(std::string_view bytes);

} // namespace aircraft
