/*
 * Turns a number typed for a field into byte patches for the aircraft file, and the stored bytes
 * back into display text, led by a table of fields and a table of byte searches. The landmarks
 * must be located first, since a field's place is a landmark plus the row's offset. Reading runs
 * through storedValues and shownText; writing runs through planEntry or planField, which build the
 * whole set of patches before the file is touched, so a refused number throws with nothing
 * written. The aircraft's name takes a path of its own, as padded text in the cp1252 character
 * set.
 */
#include "layout.h"

#include "cp1252.h"
#include "error.h"
#include "little_endian.h"
#include "numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace aircraft {
namespace {

using namespace std::string_view_literals;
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

// The searches. Each steps one byte at a time from `first` to `last`
// comparing the bytes there with its pattern. Rows of one landmark are tried
// together, in table order at each position; the first position that matches
// any of them decides, or with `lastWins` the last one. Found at p, the
// landmark is p + add (or add alone when not `fromPosition`); found nowhere,
// it is `fallback`.
struct Search {
    Landmark landmark;
    std::string_view pattern;
    Position first, last;
    bool lastWins;
    bool fromPosition;
    std::int64_t add;
    std::int64_t fallback;
};

// The patterns need the sv suffix: several hold zero bytes, and a view made from a plain literal
// would end at the first one. Each landmark needs at least one row here, because search takes the
// first matching row without checking that there is one.
constexpr Search searches[] = {
    {Landmark::nameEnd,          "\x00\x04"sv,         9, 39,   true,  true,  -1,   0},
    {Landmark::flightBase,       "\x03\x00\x00\x0C"sv, 1, 2048, false, true,  0,    2049},
    {Landmark::horsepowerOffset, "sim4n"sv,            1, 1500, false, false, 2094, 2830},
    {Landmark::horsepowerOffset, "sim5n"sv,            1, 1500, false, false, 34,   2830},
    {Landmark::colourBase,       "\x02\x00\x00\x20"sv, 1, 2000, false, true,  7,    2001 + 7},
};

// Indexed by the landmark's number, so the order must be that of the Landmark enumerators.
constexpr std::string_view landmarkNames[landmarkCount] = {"nameEnd", "flightBase", "horsepowerOffset", "colourBase"};
// clang-format on

constexpr std::size_t index(Landmark l) { return static_cast<std::size_t>(l); }

// Runs the rows of one landmark over its window, read once.
void search(const AircraftFile& file, Landmark landmark, Landmarks& out)
{
    std::vector<const Search*> rows;
    for (const Search& s : searches)
        if (s.landmark == landmark)
            rows.push_back(&s);
    // The first row gives the window and the fallback for all rows of the landmark, so rows that
    // share a landmark must agree on them.
    const Search& window = *rows.front();
    // The 8 extra bytes let a pattern be compared in full at the last position; a pattern longer
    // than 8 would run past the end of the buffer.
    const auto bytes = file.readBytes(window.first, static_cast<std::size_t>(window.last - window.first) + 8);
    // Set before the loop, so that a search without a match leaves the fallback in place and found
    // stays false.
    out.at[index(landmark)] = window.fallback;
    for (Position p = window.first; p <= window.last; ++p) {
        for (const Search* s : rows) {
            auto here = bytes.begin() + (p - window.first);
            // The cast matters for pattern bytes of 0x80 and above, which are negative where char
            // is signed and would then never equal the file's byte.
            if (!std::equal(s->pattern.begin(), s->pattern.end(), here,
                            [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }))
                continue;
            // With flightBase matched at 300 the landmark is 300; a colourBase match at 300 gives
            // 307. A "sim4n" match gives 2094 wherever it lies, an offset that fieldPosition later
            // adds to flightBase.
            out.at[index(landmark)] = (s->fromPosition ? p : 0) + s->add;
            out.found[index(landmark)] = true;
            if (!s->lastWins)
                return;
            // With lastWins the scan goes on and a later match overwrites this one; the break only
            // skips the remaining rows at this position.
            break;
        }
    }
}

double writtenValue(Written rule, double v)
{
    switch (rule) {
    case x: return v;
    case zero: return 0;
    case half: return v / 2;
    case times20480: return v * 20480;
    case times85000: return v * 85000;
    case perThrust: return v / thrustScale;
    case times512: return v * 512;
    case minus4096: return v - 4096;
    }
    return v;
}

// How a refusal tells what the typed number became, before the result.
std::string_view makes(const FieldLayout& f)
{
    switch (f.written) {
    case half: return "makes each half";
    case times20480: return "times 20480 makes";
    case times85000: return "times 85000 makes, for the second Mach field,";
    case perThrust: return "divided by 13.67188 makes";
    case times512: return "times 512 makes";
    case minus4096: return "less 4096 makes";
    case x:
    case zero: break;
    }
    return "makes";
}

// Drops a single leading blank, so that numbers read properly inside a message. An empty string is
// returned as it is, since text[0] is then the terminating null.
std::string withoutBlank(std::string text) { return text[0] == ' ' ? text.substr(1) : text; }

std::int32_t narrowed(const FieldLayout& f, double v, std::string_view typed)
{
    // Rounding comes before the range check, so the limits apply to the number that would be
    // stored: 32767.4 still fits an int16 field as 32767.
    const double r = roundHalfEven(v);
    const double lo
        = f.width == int16 ? std::numeric_limits<std::int16_t>::min() : std::numeric_limits<std::int32_t>::min();
    const double hi
        = f.width == int16 ? std::numeric_limits<std::int16_t>::max() : std::numeric_limits<std::int32_t>::max();
    // The check must precede the cast, because converting a double outside the target's range is
    // undefined. NaN fails both comparisons and so ends in the refusal as well.
    if (r >= lo && r <= hi)
        return static_cast<std::int32_t>(r);
    const std::string result = std::isfinite(r) ? withoutBlank(ValueText(r)) : "a number beyond any field";
    const std::string holder = f.places > 1 ? "a half" : "the field";
    throw AircraftError("\"" + std::string(typed) + "\" " + std::string(makes(f)) + " " + result + ", but " + holder
                        + " holds " + withoutBlank(ValueText(static_cast<std::int64_t>(lo))) + " to "
                        + withoutBlank(ValueText(static_cast<std::int64_t>(hi))) + ", so nothing was written");
}

} // namespace

const std::span<const FieldLayout> fieldTable{fields};

Landmarks locate(const AircraftFile& file, std::initializer_list<Landmark> needed)
{
    Landmarks out;
    for (Landmark l : needed)
        search(file, l, out);
    return out;
}

std::string_view landmarkName(Landmark l) { return landmarkNames[index(l)]; }

// The id is used directly as an index, so the rows of the table must stand in the order of the
// FieldId enumerators; a row out of place would make ids lead to the wrong fields.
const FieldLayout& fieldLayout(FieldId id) { return fields[static_cast<std::size_t>(id)]; }

const FieldLayout* findField(std::string_view name)
{
    auto found
        = std::find_if(std::begin(fields), std::end(fields), [&](const FieldLayout& f) { return f.name == name; });
    return found == std::end(fields) ? nullptr : &*found;
}

// Places of one field lie side by side: with flightBase at 300, the two int16 halves of mainFuel
// are at 347 and 349. A horsepower field needs both flightBase and horsepowerOffset among the
// located landmarks, since one that was not asked for counts as 0.
Position fieldPosition(const FieldLayout& field, const Landmarks& at, int place)
{
    Position base = 0;
    switch (field.anchor) {
    case flightBase: base = at[Landmark::flightBase]; break;
    case horsepower: base = at[Landmark::flightBase] + at[Landmark::horsepowerOffset]; break;
    case colourBase: base = at[Landmark::colourBase]; break;
    }
    return base + field.offset + place * widthBytes(field.width);
}

std::vector<std::int64_t> storedValues(const AircraftFile& file, const Landmarks& at, const FieldLayout& field)
{
    std::vector<std::int64_t> out;
    for (int place = 0; place < field.places; ++place) {
        Position p = fieldPosition(field, at, place);
        out.push_back(field.width == int16 ? file.readInt16(p) : file.readInt32(p));
    }
    return out;
}

// Undoes the scaling of the row's written rule: a stored 16384 shows as 0.8 under per20480, and
// halves of 50 and 50 show as 100. Missing values count as 0.
std::string shownText(const FieldLayout& field, std::span<const std::int64_t> stored)
{
    const std::int64_t v = stored.empty() ? 0 : stored[0];
    switch (field.shown) {
    case value: return ValueText(v);
    case sumOfHalves: return ValueText(v + (stored.size() > 1 ? stored[1] : 0));
    case per20480: return ValueText(static_cast<double>(v) / 20480);
    case timesThrust: return ValueText(static_cast<double>(v) * thrustScale);
    // Divides in single precision, unlike the other scaled fields, which use double.
    case per512Single: return ValueText(static_cast<float>(v) / 512.0f);
    case colour: return ValueText(v + 4096);
    // A stored 0 means an empty slot here, so it shows as a blank instead of 4096.
    case colourOrBlank: return v == 0 ? " " : ValueText(v + 4096);
    // A stored value other than 0 and 256 shows as empty text.
    case gear: return v == 0 ? "FIX" : v == 256 ? "RET" : "";
    case notShown: return "";
    }
    return "";
}

std::string showField(const AircraftFile& file, const Landmarks& at, const FieldLayout& field)
{
    return shownText(field, storedValues(file, at, field));
}

// Plans the named field and then the rows tied to it, each with its own rule applied to the same
// number. For engineCount that is the count itself, then zeros at offsets 610 and 616. The
// parameter x hides the Written enumerator of that name in this function.
std::vector<Patch> planField(const FieldLayout& field, const Landmarks& at, double x, std::string_view typed)
{
    std::vector<Patch> out;
    auto add = [&](const FieldLayout& f) {
        // Throws when the number does not fit, even for a tied row, which drops the patches
        // already gathered and so keeps the fields in step. Each place gets this same value.
        const std::int32_t v = narrowed(f, writtenValue(f.written, x), typed);
        for (int place = 0; place < f.places; ++place) {
            Patch& p = out.emplace_back(Patch{
                fieldPosition(f, at, place), std::vector<std::uint8_t>(static_cast<std::size_t>(widthBytes(f.width)))});
            putLittleEndian(p.bytes, v);
        }
    };
    add(field);
    // Goes one level deep: rows tied to a tied row would not be planned.
    for (const FieldLayout& f : fields)
        if (f.with == field.id)
            add(f);
    return out;
}

std::vector<Patch> planEntry(const FieldLayout& field, const Landmarks& at, std::string_view text)
{
    double x = 0;
    try {
        x = parseEntry(text);
    } catch (const AircraftError& e) {
        // Puts the typed text in front of the parser's reason. planField is called outside the try
        // because its refusals already quote that text.
        throw AircraftError("\"" + std::string(text) + "\": " + e.what() + ", so nothing was written");
    }
    return planField(field, at, x, text);
}

void writeField(AircraftFile& file, const Landmarks& at, const FieldLayout& field, double x)
{
    file.write(planField(field, at, x, withoutBlank(ValueText(x))));
}

void writeEntry(AircraftFile& file, const Landmarks& at, const FieldLayout& field, std::string_view text)
{
    file.write(planEntry(field, at, text));
}

std::size_t NameField::shownBytes() const
{
    constexpr std::int64_t most = 24;
    // A negative capacity gives 0 rather than wrapping to a huge size; a name field longer than 24
    // bytes shows only its first 24.
    return static_cast<std::size_t>(std::clamp<std::int64_t>(capacity(), 0, most));
}

std::string shownName(std::span<const std::uint8_t> bytes)
{
    // The name ends at the first zero byte, or takes all the bytes when there is none.
    auto zero = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return fromCp1252(std::string(bytes.begin(), zero));
}

std::string readName(const AircraftFile& file, const NameField& field)
{
    return shownName(file.readBytes(NameField::start, field.shownBytes()));
}

Patch planName(const AircraftFile& file, const NameField& field, std::string_view utf8)
{
    // 0 is the search's fallback, and a real match cannot give it: the window starts at 9 and the
    // landmark is one less than the match, so at least 8.
    if (field.nameEnd == 0)
        throw AircraftError("No name field was found in \"" + file.name() + "\", so the name was not written");
    // Converted before measuring, because the field holds one byte per character while an accented
    // letter takes more in UTF-8.
    std::string bytes = toCp1252(utf8);
    auto capacity = static_cast<std::size_t>(std::max<std::int64_t>(field.capacity(), 0));
    if (bytes.size() > capacity)
        throw AircraftError("\"" + std::string(utf8) + "\" has " + std::to_string(bytes.size())
                            + " characters but only " + std::to_string(capacity) + " fit, so the name was not written");
    // Fills the rest of the field with spaces, so that nothing of a longer old name remains: a
    // 6-letter name in a field of 10 gets 4 spaces.
    bytes.resize(capacity, ' ');
    return {NameField::start, {bytes.begin(), bytes.end()}};
}

void writeName(AircraftFile& file, const NameField& field, std::string_view utf8)
{
    const Patch patch = planName(file, field, utf8);
    file.write({&patch, 1});
}

} // namespace aircraft
