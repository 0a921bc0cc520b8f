/*
 * Builds aircraft files in memory from plans and writes them to disk. buildAircraft fills a
 * Builder with repeatable filler, places the name, flight block, colour table and horsepower text
 * in it, and then alters filler until markers, terminator and version texts occur in their search
 * windows only where they were placed. The places table gives the offset, width and stored form of
 * the fields, for the placing as for the lookups by name. File positions count from 1, so position
 * p is index p - 1. A plan that breaks a rule throws std::invalid_argument.
 */
#include "sample_aircraft.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace samples {
namespace {

constexpr std::array<std::uint8_t, 2> nameTerminator = {0x00, 0x04};
// Offsets of the From::flight places count from this marker's first byte: with the marker at 333,
// wingArea (offset 400) lies at 733.
constexpr std::array<std::uint8_t, 4> flightMarker = {0x03, 0x00, 0x00, 0x0C};
constexpr std::array<std::uint8_t, 4> colourMarker = {0x02, 0x00, 0x00, 0x20};
constexpr std::string_view sim4n = "sim4n";
constexpr std::string_view sim5n = "sim5n";

// Conversions from the number typed to the number stored, for the last column of the table. They
// return a double; typed() does the rounding.
double same(double x) { return x; }
double nothing(double) { return 0; }
double halved(double x) { return x / 2; }
// Colour 4 becomes -4092, so slots hold negative numbers, which still fit the signed 16 bits of a
// slot.
double colour(double x) { return x - 4096; }

// clang-format off
constexpr Place places[] = {
    {"engineCount", From::flight, 204, 2, same},
    {"clearedWithEngines1", From::flight, 610, 2, nothing},
    {"clearedWithEngines2", From::flight, 616, 2, nothing},
    {"mainFuelA", From::flight, 47, 2, halved},
    {"mainFuelB", From::flight, 49, 2, halved},
    {"auxFuelA", From::flight, 51, 2, halved},
    {"auxFuelB", From::flight, 53, 2, halved},
    {"overspeedMach", From::flight, 290, 4, [](double x) { return x * 20480; }},
    {"overspeedMachB", From::flight, 420, 4, [](double x) { return x * 85000; }},
    {"fuselageDrag", From::flight, 326, 2, same},
    {"flapsDrag", From::flight, 330, 2, same},
    {"gearDrag", From::flight, 332, 2, same},
    {"flapsLift", From::flight, 334, 2, same},
    {"spoilerDrag", From::flight, 336, 2, same},
    {"dryWeight", From::flight, 370, 4, same},
    {"gearType", From::flight, 374, 2, same},
    {"wingArea", From::flight, 400, 2, same},
    {"crashResistance", From::flight, 416, 2, same},
    {"rollRate", From::flight, 424, 2, same},
    {"pitchRate", From::flight, 426, 2, same},
    {"yawRate", From::flight, 428, 2, same},
    {"jetThrust", From::flight, 2838, 2, [](double x) { return x / 13.67188; }},
    {"jetFuelConsumption", From::flight, 2842, 2, [](double x) { return x * 512; }},
    {"horsepower", From::horsepower, 0, 2, same},
    {"colourSlotA", From::colour, 0, 2, colour},
    {"colourSlotB", From::colour, 2, 2, colour},
    {"colourSlotC", From::colour, 4, 2, colour},
    {"colourSlotD", From::colour, 6, 2, colour},
    {"colourSlotE", From::colour, 8, 2, colour},
    {"colourSlotF", From::colour, 10, 2, colour},
    {"colourSlotG", From::colour, 12, 2, colour},
    {"colourSlotH", From::colour, 14, 2, colour},
    {"colourSlotI", From::colour, 16, 2, colour},
    {"colourSlotJ", From::colour, 18, 2, colour},
    {"colourSlotK", From::colour, 20, 2, colour},
};
// clang-format on

// The colour slots lie this far after the colour marker.
constexpr std::int64_t colourSlotsFromMarker = 7;

// A landmark that must occur only where it was placed, within its window.
struct Landmark {
    std::string_view what;
    std::vector<std::uint8_t> pattern;
    // Both ends are included. The window may run up to the file's last byte, since matches() turns
    // down a pattern that would pass the end.
    std::int64_t first, last; // the window of starting positions
    // Empty when the landmark was not placed; then each match in the window counts as a stray.
    std::optional<std::int64_t> placedAt;
};

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// The lowest byte comes first. The cast to unsigned keeps the two's complement bits, so -4092 in
// two bytes gives 04 F0, and 62000 in four gives 30 F2 00 00.
std::vector<std::uint8_t> littleEndian(std::int64_t v, int bytes)
{
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(bytes));
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i)));
    return out;
}

// make_samples catches this as a std::exception and ends with 1. Files of the plans before the
// refused one are already on disk by then, since each is written before the next is built.
[[noreturn]] void refuse(const std::string& why) { throw std::invalid_argument("sample aircraft: " + why); }

// The file being built: filler bytes, and which bytes a placed part owns.
class Builder {
public:
    // Both vectors have one entry for each byte of the file, and at first every owner is empty, so
    // the whole file is filler. A seed of 0 is replaced because xorshift would yield nothing but
    // zeros from it.
    Builder(std::size_t length, std::uint32_t seed)
        : bytes_(length)
        , owner_(length)
    {
        // xorshift32: the same filler on every platform.
        std::uint32_t s = seed == 0 ? 0x9E3779B9u : seed;
        for (auto& b : bytes_) {
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            // The filler is the top byte of each 32-bit state, so it depends on the seed alone and
            // the same plan gives the same starting bytes.
            b = static_cast<std::uint8_t>(s >> 24);
        }
    }

    // True only if all n bytes from p lie inside the file and none belongs to a placed part.
    bool isFree(std::int64_t p, std::size_t n) const
    {
        if (p < 1 || p - 1 + static_cast<std::int64_t>(n) > static_cast<std::int64_t>(bytes_.size()))
            return false;
        const auto start = static_cast<std::size_t>(p - 1); // p >= 1, as checked
        for (std::size_t i = 0; i < n; ++i)
            if (!owner_[start + i].empty())
                return false;
        return true;
    }

    // Writes the data and claims its bytes under the name given. That name must not be empty, for
    // an empty owner means filler, and removeStrayLandmarks could then change the placed bytes.
    void place(std::int64_t p, const std::vector<std::uint8_t>& data, std::string_view what)
    {
        auto length = static_cast<std::int64_t>(bytes_.size());
        if (p < 1 || p - 1 + static_cast<std::int64_t>(data.size()) > length)
            refuse(std::string(what) + " at " + std::to_string(p) + " does not fit a file of " + std::to_string(length)
                   + " bytes");
        const auto start = static_cast<std::size_t>(p - 1); // p >= 1, as checked
        for (std::size_t i = 0; i < data.size(); ++i) {
            auto& owner = owner_[start + i];
            // Overlap is an error even if both parts would write the same byte. Bytes before the
            // clash are already written, so a Builder that has thrown is no longer fit for use.
            if (!owner.empty())
                refuse(std::string(what) + " at " + std::to_string(p) + " overlaps " + owner);
            owner = what;
            bytes_[start + i] = data[i];
        }
    }

    // Changes filler until every landmark occurs only where it was placed.
    void removeStrayLandmarks(const std::vector<Landmark>& landmarks)
    {
        // One change can form a new stray at a position already passed or for a landmark already
        // searched, so only a whole pass without a change shows that none is left. The limit ends
        // a run in which changes keep making new strays.
        for (int pass = 0; pass < 100; ++pass) {
            bool changed = false;
            for (const Landmark& l : landmarks)
                for (std::int64_t p = l.first; p <= l.last; ++p)
                    if (p != l.placedAt && matches(p, l.pattern)) {
                        changeFiller(p, l.pattern.size(), l.what);
                        changed = true;
                    }
            if (!changed)
                return;
        }
        refuse("the filler could not be cleared of stray landmarks");
    }

    // Leaves the Builder without its bytes while owner_ keeps its length, so this must be the last
    // call on it.
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    bool matches(std::int64_t p, const std::vector<std::uint8_t>& pattern) const
    {
        if (p < 1 || p - 1 + static_cast<std::int64_t>(pattern.size()) > static_cast<std::int64_t>(bytes_.size()))
            return false;
        return std::equal(pattern.begin(), pattern.end(), bytes_.begin() + (p - 1));
    }

    // p is where a pattern matched, so within the file.
    void changeFiller(std::int64_t p, std::size_t n, std::string_view what)
    {
        const auto start = static_cast<std::size_t>(p - 1);
        for (std::size_t i = 0; i < n; ++i)
            if (owner_[start + i].empty()) {
                // Flipping these bits always gives a different byte, so the match at p is broken.
                // Flipping the same byte again restores it, which is one way for passes to repeat
                // themselves.
                bytes_[start + i] ^= 0x5A;
                return;
            }
        // Reached when every byte of the match is owned. Placed values are not altered to remove a
        // stray, so the plan itself has to change.
        refuse("the placed values form a stray " + std::string(what) + " at " + std::to_string(p));
    }

    std::vector<std::uint8_t> bytes_;
    std::vector<std::string> owner_; // empty: filler
};

// Finds the table row by exact name. The reference stays valid for the whole run, since the table
// is static; an unknown name throws.
const Place& place(std::string_view name)
{
    for (const Place& p : places)
        if (p.name == name)
            return p;
    refuse("unknown field " + std::string(name));
}

// Takes a value already in its stored form and checks it as a signed number of 2 or 4 bytes before
// splitting it. A weight of 62000 passes only because dryWeight has 4 bytes; in 2 bytes the
// highest value is 32767.
void placeValue(Builder& b, std::int64_t p, std::int64_t v, int bytes, std::string_view what)
{
    std::int64_t lo = bytes == 2 ? std::numeric_limits<std::int16_t>::min() : std::numeric_limits<std::int32_t>::min();
    std::int64_t hi = bytes == 2 ? std::numeric_limits<std::int16_t>::max() : std::numeric_limits<std::int32_t>::max();
    if (v < lo || v > hi)
        refuse(std::string(what) + " value " + std::to_string(v) + " does not fit " + std::to_string(bytes * 8)
               + " bits");
    b.place(p, littleEndian(v, bytes), what);
}

void placeName(Builder& b, const SamplePlan& plan)
{
    // Checked before the casts to an unsigned size below, which would make a negative capacity
    // huge. At the limit of 30 the two terminator bytes take positions 39 and 40.
    if (plan.capacity < 0 || plan.capacity > 30)
        refuse("a name capacity of " + std::to_string(plan.capacity) + " puts the terminator outside 9..40");
    if (plan.name.size() > static_cast<std::size_t>(plan.capacity))
        refuse("the name \"" + plan.name + "\" is longer than " + std::to_string(plan.capacity));
    // The field starts as zeros, so a shorter name is padded. With capacity 20, "Dawn Patrol
    // Biplane" has 19 characters: it fills 9 to 27, a zero stands at 28, and the terminator
    // follows at 29.
    std::vector<std::uint8_t> field(static_cast<std::size_t>(plan.capacity), 0);
    std::copy(plan.name.begin(), plan.name.end(), field.begin());
    if (!field.empty())
        b.place(9, field, "name");
    b.place(9 + plan.capacity, {nameTerminator.begin(), nameTerminator.end()}, "name terminator");
}

void placeFlightBlock(Builder& b, const SamplePlan& plan)
{
    if (plan.flightBase < 1 || plan.flightBase > 2048)
        refuse("flightBase " + std::to_string(plan.flightBase) + " lies outside 1..2048");
    b.place(plan.flightBase, {flightMarker.begin(), flightMarker.end()}, "flight marker");
    // The placing loop below goes through the table and not the plan, so a misspelt name would
    // pass unnoticed there. Here place() throws for it, and colour slots are turned away because
    // that loop skips them.
    for (const auto& [name, v] : plan.values)
        if (place(name).from == From::colour)
            refuse(std::string(name) + " is a colour slot, set in colourSlots");
    // Fields left out are stored as 0, not left as filler.
    for (const Place& f : places) {
        if (f.from == From::colour)
            continue;
        // The horsepower row has offset 0, so its position comes wholly from horsepowerOffset:
        // with flightBase 65 and sim5n it is 65 + 34 = 99.
        const std::int64_t base
            = plan.flightBase + (f.from == From::horsepower ? horsepowerOffset(plan.horsepower) : 0);
        auto v = plan.values.find(f.name);
        placeValue(b, base + f.offset, v == plan.values.end() ? 0 : v->second, f.bytes, f.name);
    }
}

void placeColourTable(Builder& b, const SamplePlan& plan)
{
    std::int64_t q = plan.colourMarkerAt;
    if (q < 1 || q > 2000)
        refuse("the colour marker at " + std::to_string(q) + " lies outside 1..2000");
    b.place(q, {colourMarker.begin(), colourMarker.end()}, "colour marker");
    // k counts colour rows only, so entry 0 of colourSlots goes to the first colour row and the
    // order of the rows must match the order of the entries. For a marker at 1777 the first slot
    // lies at 1784 and the eleventh at 1804.
    std::size_t k = 0;
    for (const Place& slot : places)
        if (slot.from == From::colour)
            placeValue(b, q + colourSlotsFromMarker + slot.offset, plan.colourSlots.at(k++), slot.bytes, slot.name);
}

// Places the version text; returns where, or nothing for neither kind.
std::optional<std::int64_t> placeHorsepowerText(Builder& b, const SamplePlan& plan)
{
    if (plan.horsepower == HorsepowerKind::neither)
        return std::nullopt;
    std::string_view text = plan.horsepower == HorsepowerKind::sim4n ? sim4n : sim5n;
    std::int64_t at = plan.horsepowerTextAt;
    // A horsepowerTextAt of 0 asks for a position to be chosen: the highest one from 1400 down
    // with enough free bytes. The other parts must be placed before this, or the search could pick
    // bytes they need later.
    for (std::int64_t p = 1400; at == 0 && p >= 1; --p)
        if (b.isFree(p, text.size()))
            at = p;
    // Also catches a search that found no room, which leaves at as 0.
    if (at < 1 || at > 1500)
        refuse("the text " + std::string(text) + " at " + std::to_string(at) + " lies outside 1..1500");
    b.place(at, bytesOf(text), text);
    return at;
}

// The stored value of a place for the number typed for it.
std::int64_t typed(std::string_view name, double x) { return std::llround(place(name).stored(x)); }

// The overspeed pair for a Mach number, both from the same Mach.
void setMach(FieldValues& v, double mach)
{
    // Mach 0.24 gives 4915.2, stored as 4915, and 20400 for the second field. At Mach 0.84 the
    // second is 71400, more than 16 bits hold, hence the 4 bytes in the table.
    v["overspeedMach"] = typed("overspeedMach", mach);
    v["overspeedMachB"] = typed("overspeedMachB", mach);
}

// Takes totals, and stores half in each field of the pair: 26 gives 13 and 13. The division drops
// a remainder, so an odd total loses one.
void setFuel(FieldValues& v, std::int64_t mainTotal, std::int64_t auxTotal)
{
    v["mainFuelA"] = v["mainFuelB"] = mainTotal / 2;
    v["auxFuelA"] = v["auxFuelB"] = auxTotal / 2;
}

void setJet(FieldValues& v, double thrustPounds, double fuelConsumption)
{
    // A thrust of 3500 is stored as 256, and a consumption of 0.85 as 435 (435.2 before rounding).
    v["jetThrust"] = typed("jetThrust", thrustPounds);
    v["jetFuelConsumption"] = typed("jetFuelConsumption", fuelConsumption);
    // Overwrites a horsepower set earlier, so a plan that wanted both would have to set it after
    // this call.
    v["horsepower"] = 0;
}

// Values of gearType as stored; 256 is written as the bytes 00 01.
constexpr std::int16_t gearFixed = 0;
constexpr std::int16_t gearRetractable = 256;

} // namespace

// A view of the table, not a copy; it stays valid because the table is static.
const std::span<const Place> layout{places};

// An exact name gives its one place. Failing that, the name is taken as the stem of a pair:
// "mainFuel" gives mainFuelA and mainFuelB. If either half is missing from the table, place()
// throws.
std::vector<Place> placesOf(std::string_view field)
{
    for (const Place& p : places)
        if (p.name == field)
            return {p};
    return {place(std::string(field) + "A"), place(std::string(field) + "B")};
}

FieldValues trainerValues()
{
    // With the two calls below this sets every field of the table but the colour slots. The
    // numbers are in stored form and are not converted again when placed.
    FieldValues v = {
        {"engineCount", 1},      {"clearedWithEngines1", 1}, {"clearedWithEngines2", 3},
        {"fuselageDrag", 270},   {"flapsDrag", 140},         {"gearDrag", 60},
        {"flapsLift", 180},      {"spoilerDrag", 0},         {"dryWeight", 1500},
        {"gearType", gearFixed}, {"wingArea", 160},          {"crashResistance", 20},
        {"rollRate", 80},        {"pitchRate", 70},          {"yawRate", 60},
        {"jetThrust", 0},        {"jetFuelConsumption", 0},  {"horsepower", 160},
    };
    setMach(v, 0.24);
    setFuel(v, 26, 0);
    return v;
}

// The distance from the flight marker to the horsepower value, which depends on the version text.
// A flightBase of 129 with sim4n puts it at 2223, and one of 333 with neither at 3163.
std::int64_t horsepowerOffset(HorsepowerKind kind)
{
    switch (kind) {
    case HorsepowerKind::sim4n: return 2094;
    case HorsepowerKind::sim5n: return 34;
    case HorsepowerKind::neither: return 2830;
    }
    // Reached only by a value that is none of the enumerators; it is treated as neither.
    return 2830;
}

std::vector<std::uint8_t> buildAircraft(const SamplePlan& plan)
{
    Builder b(plan.length, plan.seed);
    placeName(b, plan);
    placeFlightBlock(b, plan);
    placeColourTable(b, plan);
    // Placed last, since a position chosen for the text depends on what the other parts have
    // claimed.
    auto textAt = placeHorsepowerText(b, plan);
    auto length = static_cast<std::int64_t>(plan.length);
    bool isSim4n = plan.horsepower == HorsepowerKind::sim4n;
    // Runs after all the placing, as later placed bytes could form new strays. Each row gives the
    // pattern, the first and last starting position searched, and the one position where it may
    // stand.
    b.removeStrayLandmarks({
        {"name terminator", {nameTerminator.begin(), nameTerminator.end()}, 9, 40, 9 + plan.capacity},
        {"flight marker", {flightMarker.begin(), flightMarker.end()}, 1, 2051, plan.flightBase},
        {"colour marker", {colourMarker.begin(), colourMarker.end()}, 1, 2003, plan.colourMarkerAt},
        {"sim4n", bytesOf(sim4n), 1, length, isSim4n ? textAt : std::nullopt},
        {"sim5n", bytesOf(sim5n), 1, length, isSim4n ? std::nullopt : textAt},
    });
    return b.take();
}

std::vector<Sample> sampleFleet()
{
    std::vector<Sample> fleet;
    auto add = [&](std::string fileName, SamplePlan plan) { fleet.push_back({std::move(fileName), std::move(plan)}); };

    // Sets only the kind and the seed; all else comes from the defaults of SamplePlan.
    add("KESTREL.AIR", {.horsepower = HorsepowerKind::sim5n, .seed = 1});

    {
        SamplePlan s{.name = "Osprey 40 Business Jet",
                     .flightBase = 333,
                     .colourMarkerAt = 1777,
                     .horsepower = HorsepowerKind::neither,
                     .seed = 2};
        // A reference into the plan, so the assignments below change only the named fields of s
        // and leave its other values as they were.
        auto& v = s.values;
        v["engineCount"] = 2;
        v["gearType"] = gearRetractable;
        v["dryWeight"] = 9500;
        v["wingArea"] = 232;
        v["fuselageDrag"] = 180;
        v["gearDrag"] = 90;
        v["spoilerDrag"] = 120;
        v["rollRate"] = 110;
        v["crashResistance"] = 40;
        setMach(v, 0.81);
        setFuel(v, 900, 200);
        // Also sets horsepower to 0.
        setJet(v, 3500, 0.85);
        s.colourSlots = {storedColour(4), storedColour(2), storedColour(5), storedColour(7), storedColour(5)};
        add("OSPREYJT.AIR", s);
    }
    {
        SamplePlan s{.name = "Whisper Sailplane",
                     .flightBase = 129,
                     .colourMarkerAt = 1500,
                     .horsepower = HorsepowerKind::sim4n,
                     .seed = 3};
        auto& v = s.values;
        v["engineCount"] = 0;
        // Set by hand, because this plan does not call setJet, which would clear it.
        v["horsepower"] = 0;
        v["dryWeight"] = 550;
        v["wingArea"] = 150;
        v["fuselageDrag"] = 40;
        v["flapsDrag"] = 30;
        v["gearDrag"] = 0;
        v["spoilerDrag"] = 400;
        v["rollRate"] = 45;
        setMach(v, 0.2);
        setFuel(v, 0, 0);
        s.colourSlots = {storedColour(4), storedColour(7)};
        add("whisper.air", s);
    }
    {
        SamplePlan s{.name = "Dawn Patrol Biplane",
                     .capacity = 20,
                     .flightBase = 512,
                     .colourMarkerAt = 1900,
                     .horsepower = HorsepowerKind::sim4n,
                     .seed = 4};
        auto& v = s.values;
        v["horsepower"] = 130;
        v["dryWeight"] = 890;
        v["wingArea"] = 231;
        v["fuselageDrag"] = 420;
        v["flapsDrag"] = 0;
        v["flapsLift"] = 0;
        v["rollRate"] = 120;
        setMach(v, 0.15);
        setFuel(v, 20, 0);
        s.colourSlots = {storedColour(11), storedColour(10), storedColour(3)};
        add("DAWNPTRL.AIR", s);
    }
    {
        // The name fills its field exactly.
        SamplePlan s{.name = "Skyline Twinjet Airliner",
                     .flightBase = 1024,
                     .colourMarkerAt = 700,
                     .horsepower = HorsepowerKind::neither,
                     .seed = 5};
        auto& v = s.values;
        v["engineCount"] = 2;
        v["gearType"] = gearRetractable;
        // Needs the 4 bytes of dryWeight, being above 32767.
        v["dryWeight"] = 62000;
        v["wingArea"] = 1098;
        v["fuselageDrag"] = 900;
        v["flapsDrag"] = 600;
        v["gearDrag"] = 300;
        v["flapsLift"] = 700;
        v["spoilerDrag"] = 800;
        v["crashResistance"] = 200;
        v["rollRate"] = 40;
        v["pitchRate"] = 35;
        v["yawRate"] = 30;
        setMach(v, 0.84);
        setFuel(v, 5600, 3000);
        setJet(v, 16000, 2.5);
        // Entries fill the slots in order, so the plain 0 goes to colourSlotD as it stands,
        // without passing through storedColour.
        s.colourSlots
            = {storedColour(4), storedColour(3), storedColour(2), 0, storedColour(7), storedColour(2), storedColour(0),
               storedColour(3), storedColour(3), storedColour(2)};
        add("SKYLINE.AIR", s);
    }
    {
        SamplePlan s{.name = "Vortex Aerobat",
                     .flightBase = 65,
                     .colourMarkerAt = 1601,
                     .horsepower = HorsepowerKind::sim5n,
                     .seed = 6};
        auto& v = s.values;
        v["horsepower"] = 300;
        v["dryWeight"] = 1800;
        v["wingArea"] = 118;
        v["rollRate"] = 300;
        v["pitchRate"] = 200;
        v["yawRate"] = 150;
        v["crashResistance"] = 60;
        setMach(v, 0.35);
        setFuel(v, 40, 20);
        s.colourSlots = {storedColour(5),
                         storedColour(4),
                         storedColour(9),
                         storedColour(4),
                         storedColour(5),
                         0,
                         storedColour(0),
                         0,
                         0,
                         0,
                         storedColour(2)};
        add("VORTEX.AIR", s);
    }
    {
        SamplePlan s{.name = "Pelican Twin Tourer",
                     .flightBase = 2000,
                     .colourMarkerAt = 401,
                     .horsepower = HorsepowerKind::sim4n,
                     .seed = 7};
        auto& v = s.values;
        v["engineCount"] = 2;
        v["gearType"] = gearRetractable;
        v["horsepower"] = 285;
        v["dryWeight"] = 3900;
        v["wingArea"] = 178;
        v["gearDrag"] = 110;
        setMach(v, 0.3);
        setFuel(v, 100, 40);
        add("PELICAN.AIR", s);
    }
    return fleet;
}

// Replaces a file already at that path. Binary mode keeps bytes that look like line ends from
// being translated.
void writeAircraft(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closed before the test, since buffered bytes may reach the disk only now and a failure then
    // shows in the stream's state. A failed open or write is caught by the same test.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    // These iterators take the raw bytes, where formatted reading would skip blanks. An empty file
    // gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace samples
