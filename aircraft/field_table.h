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
    name,
};

enum class Anchor { fileStart, flightBase, horsepower, colourBase };
// A number's places are little-endian integers of 16 or 32 bits; a text is
// one byte a character.
enum class Width { int16, int32, text };

// One row of the field table. A row with `with` set is written whenever that
// row is, from the same x, after it.
struct FieldLayout {
    FieldId id;
    std::string_view name;
    // The text of its caption on its page, blanks included; the gear, which
    // has its buttons instead, "Gear type"; the name, whose caption goes on
    // to tell its room, as far as its words go; empty for a row no page
    // shows.
    const char* caption;
    Anchor anchor;
    int offset; // from the anchor; from the file's start, the position itself
    int places; // 2 for the fuel halves, at offset and offset + 2; a text's, see placeCount
    Width width;
    Shown shown;
    Written written;
    std::optional<FieldId> with = {};
};

extern const std::span<const FieldLayout> fieldTable;

[[nodiscard]] const FieldLayout& fieldLayout(FieldId id);
// The row of that name, or null.
[[nodiscard]] const FieldLayout* findField(std::string_view name);
// What people know a row by, given by its table name: its page's caption in
// words ("Color D", "No. of Engines (max=4)", "New Name", "Gear type");
// empty for a row no page shows, or a name of no row.
[[nodiscard]] std::string peopleName(std::string_view row);
// Whether the DONE of the row `done` writes `row`: it is that row, or one
// written with it.
[[nodiscard]] constexpr bool writtenBy(const FieldLayout& row, FieldId done)
{
    return row.id == done || row.with == done;
}
[[nodiscard]] constexpr int widthBytes(Width w) { return w == Width::int16 ? 2 : w == Width::int32 ? 4 : 1; }

// How many places the row has where the landmarks are: a number's one or
// two; a text's as many bytes as reach to the name's end, none where no
// name field was found.
[[nodiscard]] int placeCount(const FieldLayout& field, const Landmarks& at);
[[nodiscard]] Position fieldPosition(const FieldLayout& field, const Landmarks& at, int place = 0);
// Whether every place of the field lies within a file of that length.
[[nodiscard]] bool liesWithin(const FieldLayout& field, const Landmarks& at, std::int64_t size);
// The field's places as stored, into `out`; or as they will be once
// `pending` is written (see bytesOnceWritten).
void storedValues(const AircraftFile& file, const Landmarks& at, const FieldLayout& field,
                  std::vector<std::int64_t>& out, std::span<const Patch> pending = {});
// What a display shows for these stored places.
[[nodiscard]] std::string shownText(const FieldLayout& field, StoredPlaces stored);
// The value of these stored places in the units a user types; none where
// the display shows no number: the gear, a blank colour slot, the rows no
// page shows and the name.
[[nodiscard]] std::optional<double> typedValue(const FieldLayout& field, StoredPlaces stored);
// Reads the field and formats it for its display.
[[nodiscard]] std::string showField(const AircraftFile& file, const Landmarks& at, const FieldLayout& field);
// A shown text as a value: a text's without what pads it to its field.
[[nodiscard]] std::string_view withoutPadding(const FieldLayout& field, std::string_view shown);

// The bytes a DONE writes for x, for a row that takes a number: the field's
// places and those of every row written with it. Every value is rounded and
// narrowed first; one that does not fit throws AircraftError naming `typed`
// (the entry's text).
[[nodiscard]] std::vector<Patch> planField(const FieldLayout& field, const Landmarks& at, double x,
                                           std::string_view typed);
// The bytes a DONE writes for the entry's text: a text's as planName plans
// them, a number's read by parseEntry, then planField's.
[[nodiscard]] std::vector<Patch> planEntry(const AircraftFile& file, const FieldLayout& field, const Landmarks& at,
                                           std::string_view text);
// Whether the row's text given outside any page is read as a number, as
// its entry reads it: every row a page shows but the gear and the name.
[[nodiscard]] bool readsNumber(const FieldLayout& field);
// The bytes for a text given outside any page (vantorel4-cli's `set`): the
// gear takes a type's word, in any case, or its stored value, as its
// buttons write it; a row written with another is refused; every other
// field reads the text as its entry does.
[[nodiscard]] std::vector<Patch> planText(const AircraftFile& file, const FieldLayout& field, const Landmarks& at,
                                          std::string_view text);

} // namespace aircraft
