#pragma once

#include "aircraft_file.h"
#include "landmarks.h"
#include "rules.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace aircraft {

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

// One row of the field table. A row with `with` set is written whenever that
// row is, from the same x, after it.
struct FieldLayout {
    FieldId id;
    std::string_view name;
    // The text of its caption on its page, blanks included; the gear, which
    // has its buttons instead, "Gear type"; empty for a row no page shows.
    const char* caption;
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
// What people know a row by, given by its table name or as "name" for the
// name's: its page's caption in words ("Color D", "No. of Engines (max=4)",
// "New Name", "Gear type"); empty for a row no page shows.
[[nodiscard]] std::string peopleName(std::string_view row);
[[nodiscard]] constexpr int widthBytes(Width w) { return w == Width::int16 ? 2 : 4; }

[[nodiscard]] Position fieldPosition(const FieldLayout& field, const Landmarks& at, int place = 0);
// Whether every place of the field lies within a file of that length.
[[nodiscard]] bool liesWithin(const FieldLayout& field, const Landmarks& at, std::int64_t size);
// The field's places as stored, the second 0 for a field of one place; or
// as they will be once `pending` is written (see bytesOnceWritten).
[[nodiscard]] StoredPlaces storedValues(const AircraftFile& file, const Landmarks& at, const FieldLayout& field,
                                        std::span<const Patch> pending = {});
// What a display shows for these stored places.
[[nodiscard]] std::string shownText(const FieldLayout& field, const StoredPlaces& stored);
// The value of these stored places in the units a user types; none where
// the display shows no number: the gear, a blank colour slot and the rows no
// page shows.
[[nodiscard]] std::optional<double> typedValue(const FieldLayout& field, const StoredPlaces& stored);
// Reads the field and formats it for its display.
[[nodiscard]] std::string showField(const AircraftFile& file, const Landmarks& at, const FieldLayout& field);

// The bytes a DONE writes for x: the field's places and those of every row
// written with it. Every value is rounded and narrowed first; one that does
// not fit throws AircraftError naming `typed` (the entry's text).
[[nodiscard]] std::vector<Patch> planField(const FieldLayout& field, const Landmarks& at, double x,
                                           std::string_view typed);
// parseEntry, then planField.
[[nodiscard]] std::vector<Patch> planEntry(const FieldLayout& field, const Landmarks& at, std::string_view text);
// The bytes for a text given outside any page (vantorel4-cli's `set`): the
// gear takes a type's word or its stored value, as its buttons write it;
// every other field reads the text as its entry does.
[[nodiscard]] std::vector<Patch> planText(const FieldLayout& field, const Landmarks& at, std::string_view text);

} // namespace aircraft
