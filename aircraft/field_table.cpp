/*
 * Maps the editor's fields to bytes in an aircraft file and back, from one constant table of rows.
 * Reading goes from a row and the landmarks to positions, then to the stored places, and through
 * the row's shown rule to a text or a number. Writing goes the other way: the typed text becomes a
 * number x, the row's written rule turns x into the stored value, and that is rounded,
 * range-checked and laid out as patches. Nothing here writes to the file: the planning functions
 * return patches or throw, and the caller does the writing.
 */
#include "field_table.h"

#include "error.h"
#include "little_endian.h"
#include "numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace aircraft {
namespace {

using enum Anchor;
using enum Width;
using enum Shown;
using enum Written;
using F = FieldId;

// clang-format off
// Every field the editor knows. Rows with `with` set are written by the DONE
// of the named row, after it.
constexpr FieldLayout fields[] = {
    {F::engineCount, "engineCount", flightBase, 204, 1, int16, value, x},
    {F::clearedWithEngines1, "clearedWithEngines1", flightBase, 610, 1, int16, notShown, zero, F::engineCount},
    {F::clearedWithEngines2, "clearedWithEngines2", flightBase, 616, 1, int16, notShown, zero, F::engineCount},
    {F::mainFuel, "mainFuel", flightBase, 47, 2, int16, sumOfHalves, half},
    {F::auxFuel, "auxFuel", flightBase, 51, 2, int16, sumOfHalves, half},
    {F::overspeedMach, "overspeedMach", flightBase, 290, 1, int32, per20480, times20480},
    {F::overspeedMachB, "overspeedMachB", flightBase, 420, 1, int32, notShown, times85000, F::overspeedMach},
    {F::fuselageDrag, "fuselageDrag", flightBase, 326, 1, int16, value, x},
    {F::flapsDrag, "flapsDrag", flightBase, 330, 1, int16, value, x},
    {F::gearDrag, "gearDrag", flightBase, 332, 1, int16, value, x},
    {F::flapsLift, "flapsLift", flightBase, 334, 1, int16, value, x},
    {F::spoilerDrag, "spoilerDrag", flightBase, 336, 1, int16, value, x},
    {F::dryWeight, "dryWeight", flightBase, 370, 1, int32, value, x},
    {F::gearType, "gearType", flightBase, 374, 1, int16, gear, x},
    {F::wingArea, "wingArea", flightBase, 400, 1, int16, value, x},
    {F::crashResistance, "crashResistance", flightBase, 416, 1, int16, value, x},
    {F::rollRate, "rollRate", flightBase, 424, 1, int16, value, x},
    {F::pitchRate, "pitchRate", flightBase, 426, 1, int16, value, x},
    {F::yawRate, "yawRate", flightBase, 428, 1, int16, value, x},
    {F::jetThrust, "jetThrust", flightBase, 2838, 1, int16, timesThrust, perThrust},
    {F::jetFuelConsumption, "jetFuelConsumption", flightBase, 2842, 1, int16, per512Single, times512},
    {F::horsepower, "horsepower", horsepower, 0, 1, int16, value, x},
    {F::colourSlotA, "colourSlotA", colourBase, 0, 1, int16, colour, minus4096},
    {F::colourSlotB, "colourSlotB", colourBase, 2, 1, int16, colour, minus4096},
    {F::colourSlotC, "colourSlotC", colourBase, 4, 1, int16, colourOrBlank, minus4096},
    {F::colourSlotD, "colourSlotD", colourBase, 6, 1, int16, colourOrBlank, minus4096},
    {F::colourSlotE, "colourSlotE", colourBase, 8, 1, int16, colourOrBlank, minus4096},
    {F::colourSlotF, "colourSlotF", colourBase, 10, 1, int16, colourOrBlank, minus4096},
    {F::colourSlotG, "colourSlotG", colourBase, 12, 1, int16, colourOrBlank, minus4096},
    {F::colourSlotH, "colourSlotH", colourBase, 14, 1, int16, colourOrBlank, minus4096},
    {F::colourSlotI, "colourSlotI", colourBase, 16, 1, int16, colourOrBlank, minus4096},
    {F::colourSlotJ, "colourSlotJ", colourBase, 18, 1, int16, colourOrBlank, minus4096},
    {F::colourSlotK, "colourSlotK", colourBase, 20, 1, int16, colourOrBlank, minus4096},
};

std::string withoutBlank(std::string text) { return text[0] == ' ' ? text.substr(1) : text; }

// Rounds first and compares after, so for an int16 row 32767.4 is accepted as 32767 while 32768 is
// refused. The range check has to come before the cast, since converting a double outside the
// target's range is undefined behaviour.
std::int32_t narrowed(const FieldLayout& f, double v, std::string_view typed)
{
    const double r = roundHalfEven(v);
    const double lo
        = f.width == int16 ? std::numeric_limits<std::int16_t>::min() : std::numeric_limits<std::int32_t>::min();
    const double hi
        = f.width == int16 ? std::numeric_limits<std::int16_t>::max() : std::numeric_limits<std::int32_t>::max();
    // A NaN fails both comparisons, so it goes on to the error like a value that is too large.
    if (r >= lo && r <= hi)
        return static_cast<std::int32_t>(r);
    const std::string result = std::isfinite(r) ? withoutBlank(ValueText(r)) : "a number beyond any field";
    const std::string holder = f.places > 1 ? "a half" : "the field";
    throw AircraftError("\"" + std::string(typed) + "\" " + std::string(rule(f.written).makes) + " " + result + ", but " + holder
                        + " holds " + withoutBlank(ValueText(static_cast<std::int64_t>(lo))) + " to "
                        + withoutBlank(ValueText(static_cast<std::int64_t>(hi))) + ", so nothing was written");
}

// "FIX, RET, 0 or 256": the gear types' words, then their values.
std::string gearTypeList()
{
    std::vector<std::string> all;
    for (const GearType& g : gearTypes)
        all.emplace_back(g.word);
    for (const GearType& g : gearTypes)
        all.push_back(std::to_string(g.stored));
    std::string out;
    for (std::size_t k = 0; k < all.size(); ++k)
        out += (k == 0 ? "" : k + 1 == all.size() ? " or " : ", ") + all[k];
    return out;
}

} // namespace

const std::span<const FieldLayout> fieldTable{fields};

// The id is used as the index, so the rows must stand in the order of the FieldId enumerators:
// mainFuel is 3 and has to be the fourth row. A row added in one place without the other would
// shift the lookups after it.
const FieldLayout& fieldLayout(FieldId id) { return fields[static_cast<std::size_t>(id)]; }

const FieldLayout* findField(std::string_view name)
{
    auto found
        = std::find_if(std::begin(fields), std::end(fields), [&](const FieldLayout& f) { return f.name == name; });
    return found == std::end(fields) ? nullptr : &*found;
}

// The places of a field follow one another without a gap. With flightBase at 1000, mainFuel has
// offset 47 and two int16 places, at 1047 and 1049.
Position fieldPosition(const FieldLayout& field, const Landmarks& at, int place)
{
    Position base = 0;
    switch (field.anchor) {
    case flightBase: base = at[Landmark::flightBase]; break;
    // This landmark is a distance from flightBase, not a position, so the two are added.
    case horsepower: base = at[Landmark::flightBase] + at[Landmark::horsepowerOffset]; break;
    case colourBase: base = at[Landmark::colourBase]; break;
    }
    return base + field.offset + place * widthBytes(field.width);
}

bool liesWithin(const FieldLayout& field, const Landmarks& at, std::int64_t size)
{
    for (int place = 0; place < field.places; ++place) {
        // Positions count from 1, hence the p - 1 below. In a file of 100 bytes an int16 may start
        // at 99 (98 + 2 = 100) but not at 100 (99 + 2 = 101).
        const Position p = fieldPosition(field, at, place);
        if (p < 1 || p - 1 + widthBytes(field.width) > size)
            return false;
    }
    return true;
}

StoredPlaces storedValues(const AircraftFile& file, const Landmarks& at, const FieldLayout& field,
                          std::span<const Patch> pending)
{
    StoredPlaces out{};
    for (int place = 0; place < field.places; ++place) {
        const Position p = fieldPosition(field, at, place);
        const auto k = static_cast<std::size_t>(place);
        if (pending.empty())
            out[k] = field.width == int16 ? file.readInt16(p) : file.readInt32(p);
        else
            out[k] = readLittleEndian(
                bytesOnceWritten(file, pending, p, static_cast<std::size_t>(widthBytes(field.width))));
    }
    return out;
}

std::string shownText(const FieldLayout& field, const StoredPlaces& stored) { return rule(field.shown).text(stored); }

std::optional<double> typedValue(const FieldLayout& field, const StoredPlaces& stored)
{
    return rule(field.shown).typed(stored);
}

std::string showField(const AircraftFile& file, const Landmarks& at, const FieldLayout& field)
{
    return shownText(field, storedValues(file, at, field));
}

// Gathers the patches in a local list, so a value that does not fit in a later row discards the
// earlier rows' patches too. For engineCount the patches stand at offsets 204, 610 and 616, in
// that order; for overspeedMach at 290 and 420, where both rows convert the same x by their own
// rule.
std::vector<Patch> planField(const FieldLayout& field, const Landmarks& at, double x, std::string_view typed)
{
    std::vector<Patch> out;
    auto add = [&](const FieldLayout& f) {
        // Converted once per row, then put in each of its places: both halves of a fuel field get
        // the same number.
        const std::int32_t v = narrowed(f, rule(f.written).stored(x), typed);
        for (int place = 0; place < f.places; ++place) {
            Patch& p = out.emplace_back(Patch{
                fieldPosition(f, at, place), std::vector<std::uint8_t>(static_cast<std::size_t>(widthBytes(f.width)))});
            putLittleEndian(p.bytes, v);
        }
    };
    add(field);
    // This goes one level deep: add does not look for rows that depend on f, so `with` must name
    // the row a user enters, not another dependent one.
    for (const FieldLayout& f : fields)
        if (f.with == field.id)
            add(f);
    return out;
}

std::vector<Patch> planEntry(const FieldLayout& field, const Landmarks& at, std::string_view text)
{
    double x = 0;
    // The try covers parseEntry alone. planField's own error already quotes the text and says that
    // nothing was written, so wrapping it too would say both twice.
    try {
        x = parseEntry(text);
    } catch (const AircraftError& e) {
        throw AircraftError("\"" + std::string(text) + "\": " + e.what() + ", so nothing was written");
    }
    return planField(field, at, x, text);
}

std::vector<Patch> planText(const FieldLayout& field, const Landmarks& at, std::string_view text)
{
    if (field.shown != gear)
        return planEntry(field, at, text);
    // The gear is compared as text and not parsed, so "256.0" is refused even where "256" is a
    // stored value.
    for (const GearType& g : gearTypes)
        if (text == g.word || text == std::to_string(g.stored))
            return planField(field, at, g.stored, text);
    throw AircraftError("\"" + std::string(text) + "\" is no gear type (" + gearTypeList() + "), so nothing was written");
}

} // namespace aircraft
