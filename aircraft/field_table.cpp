/*
 * Keeps one constant table that says where each editable value of an aircraft file lies, how it is
 * shown and how a typed value is stored, and works out every read and write from it. Reading goes
 * from the landmarks through fieldPosition() to storedValues(), whose numbers the row's rule turns
 * into text. Writing goes from typed text through planText() or planEntry() to planField(), which
 * returns patches. Nothing here changes the file: a plan takes effect when it is handed on, as to
 * commit(), so an error thrown while planning leaves every byte alone. Positions count from 1, and
 * the landmarks must have been located beforehand.
 */
#include "field_table.h"

#include "ascii_case.h"
#include "error.h"
#include "little_endian.h"
#include "name_field.h"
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
// Every field the editor knows, with the caption its page shows. Rows with
// `with` set are written by the DONE of the named row, after it.
constexpr FieldLayout fields[] = {
    {F::engineCount, "engineCount", "  No. of Engines (max=4)", flightBase, 204, 1, int16, value, x},
    {F::clearedWithEngines1, "clearedWithEngines1", "", flightBase, 610, 1, int16, notShown, zero, F::engineCount},
    {F::clearedWithEngines2, "clearedWithEngines2", "", flightBase, 616, 1, int16, notShown, zero, F::engineCount},
    {F::mainFuel, "mainFuel", "  Main Fuel Tanks", flightBase, 47, 2, int16, sumOfHalves, half},
    {F::auxFuel, "auxFuel", "  Aux  Fuel Tanks", flightBase, 51, 2, int16, sumOfHalves, half},
    {F::overspeedMach, "overspeedMach", "Max Mach (Overspeed)", flightBase, 290, 1, int32, per20480, times20480},
    {F::overspeedMachB, "overspeedMachB", "", flightBase, 420, 1, int32, notShown, times85000, F::overspeedMach},
    {F::fuselageDrag, "fuselageDrag", "Fuselage Drag", flightBase, 326, 1, int16, value, x},
    {F::flapsDrag, "flapsDrag", "  Flaps Drag", flightBase, 330, 1, int16, value, x},
    {F::gearDrag, "gearDrag", "  Gear Drag", flightBase, 332, 1, int16, value, x},
    {F::flapsLift, "flapsLift", "  Flaps Lift", flightBase, 334, 1, int16, value, x},
    {F::spoilerDrag, "spoilerDrag", "  Spoiler Drag", flightBase, 336, 1, int16, value, x},
    {F::dryWeight, "dryWeight", "  Dry Weight", flightBase, 370, 1, int32, value, x},
    {F::gearType, "gearType", "Gear type", flightBase, 374, 1, int16, gear, x},
    {F::wingArea, "wingArea", "  Wing Area", flightBase, 400, 1, int16, value, x},
    {F::crashResistance, "crashResistance", "  Crash Resistance", flightBase, 416, 1, int16, value, x},
    {F::rollRate, "rollRate", "  Roll Rate", flightBase, 424, 1, int16, value, x},
    {F::pitchRate, "pitchRate", "  Pitch Rate", flightBase, 426, 1, int16, value, x},
    {F::yawRate, "yawRate", "  Yaw Rate", flightBase, 428, 1, int16, value, x},
    {F::jetThrust, "jetThrust", "Thrust (Jets Only)", flightBase, 2838, 1, int16, timesThrust, perThrust},
    {F::jetFuelConsumption, "jetFuelConsumption", "Fuel Consump (Jets Only)", flightBase, 2842, 1, int16, per512Single, times512},
    {F::horsepower, "horsepower", "  Horsepower (Props Only)", horsepower, 0, 1, int16, value, x},
    {F::colourSlotA, "colourSlotA", "Color A", colourBase, 0, 1, int16, colour, minus4096},
    {F::colourSlotB, "colourSlotB", "Color B", colourBase, 2, 1, int16, colour, minus4096},
    {F::colourSlotC, "colourSlotC", "Color C", colourBase, 4, 1, int16, colourOrBlank, minus4096},
    {F::colourSlotD, "colourSlotD", "Color D", colourBase, 6, 1, int16, colourOrBlank, minus4096},
    {F::colourSlotE, "colourSlotE", "Color E", colourBase, 8, 1, int16, colourOrBlank, minus4096},
    {F::colourSlotF, "colourSlotF", "Color F", colourBase, 10, 1, int16, colourOrBlank, minus4096},
    {F::colourSlotG, "colourSlotG", "Color G", colourBase, 12, 1, int16, colourOrBlank, minus4096},
    {F::colourSlotH, "colourSlotH", "Color H", colourBase, 14, 1, int16, colourOrBlank, minus4096},
    {F::colourSlotI, "colourSlotI", "Color I", colourBase, 16, 1, int16, colourOrBlank, minus4096},
    {F::colourSlotJ, "colourSlotJ", "Color J", colourBase, 18, 1, int16, colourOrBlank, minus4096},
    {F::colourSlotK, "colourSlotK", "Color K", colourBase, 20, 1, int16, colourOrBlank, minus4096},
    {F::name, "name", "  New Name", fileStart, NameField::start, 0, text, cp1252, padded},
};
// clang-format on

// fieldLayout() finds row k at k, and a DONE writes its own row before
// those written with it: each stands after the row it is written with.
constexpr bool inOrder()
{
    // The >= also refuses a row that names itself in `with`, since its own index is k.
    for (std::size_t k = 0; k < std::size(fields); ++k)
        if (static_cast<std::size_t>(fields[k].id) != k
            || (fields[k].with && static_cast<std::size_t>(*fields[k].with) >= k))
            return false;
    return true;
}
// Moving a row, leaving one out or adding an id before F::name without its row stops the build.
// The size test also keeps the name as the last row.
static_assert(inOrder() && std::size(fields) == static_cast<std::size_t>(F::name) + 1);

std::string withoutBlank(std::string shown) { return shown[0] == ' ' ? shown.substr(1) : shown; }

// Turns a computed value into the integer the field stores, or throws with the range it can hold.
// `typed` is the user's own text and serves only the message.
std::int32_t narrowed(const FieldLayout& f, double v, std::string_view typed)
{
    // The range is tested after rounding, so 32767.4 still fits an int16 as 32767 while 32768 is
    // refused.
    const double r = roundHalfEven(v);
    const double lo
        = f.width == int16 ? std::numeric_limits<std::int16_t>::min() : std::numeric_limits<std::int32_t>::min();
    const double hi
        = f.width == int16 ? std::numeric_limits<std::int16_t>::max() : std::numeric_limits<std::int32_t>::max();
    // A NaN fails both comparisons and an infinity one of them, so neither reaches the cast, which
    // is undefined for a value out of range.
    if (r >= lo && r <= hi)
        return static_cast<std::int32_t>(r);
    const std::string result = std::isfinite(r) ? withoutBlank(ValueText(r)) : "a number beyond any field";
    // With more than one place the value checked is what goes into each place, not the total the
    // user typed, so the message speaks of a half.
    const std::string holder = f.places > 1 ? "a half" : "the field";
    throw AircraftError("\"" + std::string(typed) + "\" " + std::string(rule(f.written).makes) + " " + result + ", but "
                        + holder + " holds " + withoutBlank(ValueText(static_cast<std::int64_t>(lo))) + " to "
                        + withoutBlank(ValueText(static_cast<std::int64_t>(hi))) + ", so nothing was written");
}

// "FIX, RET, 0 or 256": the gear types' words, then their values.
std::string gearTypeList()
{
    std::vector<std::string> all;
    all.reserve(2 * std::size(gearTypes));
    for (const GearType& g : gearTypes)
        all.emplace_back(g.word);
    for (const GearType& g : gearTypes)
        all.push_back(std::to_string(g.stored));
    std::string out;
    // Joins with commas, and with "or" before the last item; k == 0 is tested first so that the
    // list never opens with a separator.
    for (std::size_t k = 0; k < all.size(); ++k)
        out += (k == 0 ? "" : k + 1 == all.size() ? " or " : ", ") + all[k];
    return out;
}

} // namespace

const std::span<const FieldLayout> fieldTable{fields};

// A plain index without a bounds check: it relies on the order asserted above and on an id that
// has a row.
const FieldLayout& fieldLayout(FieldId id) { return fields[static_cast<std::size_t>(id)]; }

// Gives the caption as running text: "  Aux  Fuel Tanks" becomes "Aux Fuel Tanks". The result is
// empty for a row without a caption, such as clearedWithEngines1, and for a name not in the table,
// such as the "all" of a revert; recoverInterrupted() leaves those out of its notice.
std::string peopleName(std::string_view row)
{
    const FieldLayout* field = findField(row);
    const std::string_view caption = field ? field->caption : "";
    // In words: without the runs of blanks that place it on its page.
    std::string out;
    for (char c : caption)
        if (c != ' ' || (!out.empty() && out.back() != ' '))
            out += c;
    // Runs are already cut to one blank, so at most one can be left at the end.
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// The match is exact, case included. The pointer leads into the constant table, so it stays valid
// and is not the caller's to free.
const FieldLayout* findField(std::string_view name)
{
    const auto* found
        = std::find_if(std::begin(fields), std::end(fields), [&](const FieldLayout& f) { return f.name == name; });
    return found == std::end(fields) ? nullptr : &*found;
}

// The name's row has 0 places in the table because its length depends on the file: it is the
// capacity up to the nameEnd landmark, held at 0 when that comes out negative.
int placeCount(const FieldLayout& field, const Landmarks& at)
{
    if (field.width != text)
        return field.places;
    return static_cast<int>(std::max<std::int64_t>(NameField{at[Landmark::nameEnd]}.capacity(), 0));
}

// Example: with the flight base at 1000, place 1 of mainFuel is at 1000 + 47 + 1 * 2 = 1049.
// Nothing is checked against the file's size here; liesWithin() does that.
Position fieldPosition(const FieldLayout& field, const Landmarks& at, int place)
{
    Position base = 0;
    switch (field.anchor) {
    case fileStart: break;
    case flightBase: base = at[Landmark::flightBase]; break;
    // This landmark is a distance from the flight base, not a position in the file, so both are
    // added.
    case horsepower: base = at[Landmark::flightBase] + at[Landmark::horsepowerOffset]; break;
    case colourBase: base = at[Landmark::colourBase]; break;
    }
    return base + field.offset + Position{place} * widthBytes(field.width);
}

bool liesWithin(const FieldLayout& field, const Landmarks& at, std::int64_t size)
{
    // The places follow one another: the first and the last bound them all.
    const int count = placeCount(field, at);
    // The last byte of a place is at its position - 1 + width. In a file of 1000 bytes an int16 at
    // 999 ends at 1000 and fits; at 1000 it would end at 1001 and does not. A field with no places
    // passes, as there is nothing to read.
    return count == 0
           || (fieldPosition(field, at) >= 1
               && fieldPosition(field, at, count - 1) - 1 + widthBytes(field.width) <= size);
}

// Fills `out` with one number per place, or one per byte for a text. With `pending` patches it
// gives the values as they would be once those are written, which is how a change's "after" text
// can be had before the file is touched.
void storedValues(const AircraftFile& file, const Landmarks& at, const FieldLayout& field,
                  std::vector<std::int64_t>& out, std::span<const Patch> pending)
{
    out.clear();
    const int count = placeCount(field, at);
    if (field.width == text) {
        // A text's bytes lie whole in those held.
        const Position first = fieldPosition(field, at);
        const auto n = static_cast<std::size_t>(count);
        if (pending.empty()) {
            // The position counts from 1 and the span from 0. subspan() does not check its range,
            // so the name must lie within the bytes held.
            const auto held = file.firstBytes().subspan(static_cast<std::size_t>(first - 1), n);
            out.assign(held.begin(), held.end());
        } else {
            const std::vector<std::uint8_t> bytes = bytesOnceWritten(file, pending, first, n);
            out.assign(bytes.begin(), bytes.end());
        }
        return;
    }
    for (int place = 0; place < count; ++place) {
        const Position p = fieldPosition(field, at, place);
        if (pending.empty())
            out.push_back(field.width == int16 ? file.readInt16(p) : file.readInt32(p));
        else
            out.push_back(readLittleEndian(
                bytesOnceWritten(file, pending, p, static_cast<std::size_t>(widthBytes(field.width)))));
    }
}

std::string shownText(const FieldLayout& field, StoredPlaces stored) { return rule(field.shown).text(stored); }

std::optional<double> typedValue(const FieldLayout& field, StoredPlaces stored)
{
    return rule(field.shown).typed(stored);
}

std::string showField(const AircraftFile& file, const Landmarks& at, const FieldLayout& field)
{
    std::vector<std::int64_t> stored;
    storedValues(file, at, field, stored);
    return shownText(field, stored);
}

std::string_view withoutPadding(const FieldLayout& field, std::string_view shown)
{
    return field.width == text ? withoutPadding(shown) : shown;
}

// Plans the row and the rows written with it, each converting the same x by its own rule. For
// engineCount that makes three patches, 204, 610 and 616 past the flight base. If any row's value
// does not fit, the throw drops the whole plan, so linked rows cannot be written in part.
std::vector<Patch> planField(const FieldLayout& field, const Landmarks& at, double x, std::string_view typed)
{
    std::vector<Patch> out;
    for (const FieldLayout& f : fields) {
        if (!writtenBy(f, field.id))
            continue;
        const std::int32_t v = narrowed(f, rule(f.written).stored(x), typed);
        // Every place gets the same value: for mainFuel, both halves. A text row has 0 places and
        // yields no patch here, which is why planEntry() sends the name to planName().
        for (int place = 0; place < f.places; ++place) {
            Patch& p = out.emplace_back(Patch{
                fieldPosition(f, at, place), std::vector<std::uint8_t>(static_cast<std::size_t>(widthBytes(f.width)))});
            putLittleEndian(p.bytes, v);
        }
    }
    return out;
}

std::vector<Patch> planEntry(const AircraftFile& file, const FieldLayout& field, const Landmarks& at,
                             std::string_view text)
{
    // Width:: is needed because the parameter `text` hides the enumerator of that name.
    if (field.width == Width::text)
        return {planName(file, NameField{at[Landmark::nameEnd]}, text)};
    double x = 0;
    // Only the parsing is wrapped, to put the typed text before the reason. Errors of planField()
    // already quote it and would otherwise quote it twice.
    try {
        x = parseEntry(text);
    } catch (const AircraftError& e) {
        throw AircraftError("\"" + std::string(text) + "\": " + e.what() + ", so nothing was written");
    }
    return planField(field, at, x, text);
}

// False for the rows planText() handles otherwise: those written with another, the gear type and
// the name.
bool readsNumber(const FieldLayout& field) { return !field.with && field.shown != gear && field.width != text; }

std::vector<Patch> planText(const AircraftFile& file, const FieldLayout& field, const Landmarks& at,
                            std::string_view text)
{
    // Tested first, so that a linked row cannot be set apart from the row it must agree with.
    if (field.with)
        throw AircraftError("it is written whenever " + std::string(fieldLayout(*field.with).name)
                            + " is and never on its own, so nothing was written");
    if (field.shown != gear)
        return planEntry(file, field, at, text);
    // A gear type is a choice, not a number: "ret" matches RET in either case, and a value must be
    // spelt exactly as stored, so "256" is taken but "256.0" is refused.
    for (const GearType& g : gearTypes)
        if (sameIgnoringAsciiCase(text, g.word) || text == std::to_string(g.stored))
            return planField(field, at, g.stored, text);
    throw AircraftError("\"" + std::string(text) + "\" is no gear type (" + gearTypeList()
                        + "), so nothing was written");
}

} // namespace aircraft
