#pragma once

#include "aircraft_file.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace aircraft {

// The positions the searches find; a page asks for the ones it needs.
enum class Landmark { nameEnd, flightBase, horsepowerOffset, colourBase };
inline constexpr std::size_t landmarkCount = 4;

struct Landmarks {
    std::array<Position, landmarkCount> at{};
    std::array<bool, landmarkCount> found{}; // false: the search fell back to its default
    [[nodiscard]] Position operator[](Landmark l) const { return at[static_cast<std::size_t>(l)]; }
    [[nodiscard]] bool wasFound(Landmark l) const { return found[static_cast<std::size_t>(l)]; }
};

// Runs the searches for the landmarks asked for; the others stay 0.
[[nodiscard]] Landmarks locate(const AircraftFile& file, std::initializer_list<Landmark> needed);
[[nodiscard]] std::string_view landmarkName(Landmark l);

// The aircraft's display name: bytes 9 to nameEnd.
struct NameField {
    static constexpr Position start = 9;
    Position nameEnd = 0; // 0: no name terminator was found
    [[nodiscard]] std::int64_t capacity() const { return nameEnd - (start - 1); }
    // How many bytes from start the shown name is taken from: at most 24.
    [[nodiscard]] std::size_t shownBytes() const;
};

enum class FieldId {
    engineCount,
    clearedWithEngines1,
    clearedWithEngines2,
    mainFuel,
    auxFuel,
    overspeedMach,
    overspeedMachB,
    fuselageDrag,
    flapsDrag,
    gearDrag,
    flapsLift,
    spoilerDrag,
    dryWeight,
    gearType,
    wingArea,
    crashResistance,
    rollRate,
    pitchRate,
    yawRate,
    jetThrust,
    jetFuelConsumption,
    horsepower,
    colourSlotA,
    colourSlotB,
    colourSlotC,
    colourSlotD,
    colourSlotE,
    colourSlotF,
    colourSlotG,
    colourSlotH,
    colourSlotI,
    colourSlotJ,
    colourSlotK,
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

// One row of the field table. A row with `with` set is written whenever that
// row is, from the same x, after it.
struct FieldLayout {
    FieldId id;
    std::string_view name;
    Anchor anchor;
    int offset;
    int places; // 2 for the fuel halves, at offset and offset + 2
    Width width;
    Shown shown;
    Written written;
    std::optional<FieldId> with = {};
};

extern const std::span<const FieldLayout> fieldTable;

[[nodiscard]] const FieldLayout& fieldLayout(FieldId id);
// The row of that name, or null.
[[nodiscard]] const FieldLayout* findField(std::string_view name);
[[nodiscard]] constexpr int widthBytes(Width w) { return w == Width::int16 ? 2 : 4; }

[[nodiscard]] Position fieldPosition(const FieldLayout& field, const Landmarks& at, int place = 0);
// The field's places as stored.
[[nodiscard]] std::vector<std::int64_t> storedValues(const AircraftFile& file, const Landmarks& at,
                                                     const FieldLayout& field);
// What a display shows for these stored places.
[[nodiscard]] std::string shownText(const FieldLayout& field, std::span<const std::int64_t> stored);
// Reads the field and formats it for its display.
[[nodiscard]] std::string showField(const AircraftFile& file, const Landmarks& at, const FieldLayout& field);

// The bytes a DONE writes for x: the field's places and those of every row
// written with it. Every value is rounded and narrowed first; one that does
// not fit throws AircraftError naming `typed` (the entry's text).
[[nodiscard]] std::vector<Patch> planField(const FieldLayout& field, const Landmarks& at, double x,
                                           std::string_view typed);
// parseEntry, then planField.
[[nodiscard]] std::vector<Patch> planEntry(const FieldLayout& field, const Landmarks& at, std::string_view text);
// Writes them all or nothing; see AircraftFile::write.
void writeField(AircraftFile& file, const Landmarks& at, const FieldLayout& field, double x);
void writeEntry(AircraftFile& file, const Landmarks& at, const FieldLayout& field, std::string_view text);

// The shown name (UTF-8) from the field's shown bytes: cut at the first zero.
[[nodiscard]] std::string shownName(std::span<const std::uint8_t> bytes);
// The shown name as the file holds it.
[[nodiscard]] std::string readName(const AircraftFile& file, const NameField& field);
// The name (UTF-8, stored as Windows-1252) from position 9, padded with
// spaces up to nameEnd. Refused when no name field was found or the name is
// longer than the capacity.
[[nodiscard]] Patch planName(const AircraftFile& file, const NameField& field, std::string_view utf8);
void writeName(AircraftFile& file, const NameField& field, std::string_view utf8);

} // namespace aircraft
