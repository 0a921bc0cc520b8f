#include "layout.h"

#include "error.h"
#include "numbers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace aircraft {
namespace {

constexpr std::int16_t nameTerminator = 1024;
constexpr std::int32_t flightMarker = 0x0C000003;
constexpr std::int32_t colourMarker = 0x20000002;
constexpr std::size_t shownNameBytes = 24;

using enum Anchor;
using enum Width;
using enum Shown;
using enum Written;

// Every field the editor knows. Rows with `with` set are written by the DONE
// of the named row, after it.
constexpr std::array fields = {
    FieldSpec{"engineCount", flightBase, 204, 1, int16, value, x},
    FieldSpec{"clearedWithEngines1", flightBase, 610, 1, int16, notShown, zero, "engineCount"},
    FieldSpec{"clearedWithEngines2", flightBase, 616, 1, int16, notShown, zero, "engineCount"},
    FieldSpec{"mainFuel", flightBase, 47, 2, int16, sumOfHalves, half},
    FieldSpec{"auxFuel", flightBase, 51, 2, int16, sumOfHalves, half},
    FieldSpec{"overspeedMach", flightBase, 290, 1, int32, per20480, times20480},
    FieldSpec{"overspeedMachB", flightBase, 420, 1, int32, notShown, times85000, "overspeedMach"},
    FieldSpec{"fuselageDrag", flightBase, 326, 1, int16, value, x},
    FieldSpec{"flapsDrag", flightBase, 330, 1, int16, value, x},
    FieldSpec{"gearDrag", flightBase, 332, 1, int16, value, x},
    FieldSpec{"flapsLift", flightBase, 334, 1, int16, value, x},
    FieldSpec{"spoilerDrag", flightBase, 336, 1, int16, value, x},
    FieldSpec{"dryWeight", flightBase, 370, 1, int32, value, x},
    FieldSpec{"gearType", flightBase, 374, 1, int16, gear, x},
    FieldSpec{"wingArea", flightBase, 400, 1, int16, value, x},
    FieldSpec{"crashResistance", flightBase, 416, 1, int16, value, x},
    FieldSpec{"rollRate", flightBase, 424, 1, int16, value, x},
    FieldSpec{"pitchRate", flightBase, 426, 1, int16, value, x},
    FieldSpec{"yawRate", flightBase, 428, 1, int16, value, x},
    FieldSpec{"jetThrust", flightBase, 2838, 1, int16, timesThrust, perThrust},
    FieldSpec{"jetFuelConsumption", flightBase, 2842, 1, int16, per512Single, times512},
    FieldSpec{"horsepower", horsepower, 0, 1, int16, value, x},
    FieldSpec{"colourSlotA", colourBase, 0, 1, int16, colour, minus4096},
    FieldSpec{"colourSlotB", colourBase, 2, 1, int16, colour, minus4096},
    FieldSpec{"colourSlotC", colourBase, 4, 1, int16, colourOrBlank, minus4096},
    FieldSpec{"colourSlotD", colourBase, 6, 1, int16, colourOrBlank, minus4096},
    FieldSpec{"colourSlotE", colourBase, 8, 1, int16, colourOrBlank, minus4096},
    FieldSpec{"colourSlotF", colourBase, 10, 1, int16, colourOrBlank, minus4096},
    FieldSpec{"colourSlotG", colourBase, 12, 1, int16, colourOrBlank, minus4096},
    FieldSpec{"colourSlotH", colourBase, 14, 1, int16, colourOrBlank, minus4096},
    FieldSpec{"colourSlotI", colourBase, 16, 1, int16, colourOrBlank, minus4096},
    FieldSpec{"colourSlotJ", colourBase, 18, 1, int16, colourOrBlank, minus4096},
    FieldSpec{"colourSlotK", colourBase, 20, 1, int16, colourOrBlank, minus4096},
};

std::int64_t widthBytes(Width w) { return w == int16 ? 2 : 4; }

std::int64_t readStored(const AircraftFile& file, Width w, Position p)
{
    return w == int16 ? file.readInt16(p) : file.readInt32(p);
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

// One little-endian value ready to be written.
struct Pending {
    Position at;
    std::int64_t bytes;
    std::int32_t value;
};

std::string ruleText(Shown rule, std::int64_t stored, std::int64_t second)
{
    switch (rule) {
    case value: return ValueText(stored);
    case sumOfHalves: return ValueText(stored + second);
    case per20480: return ValueText(static_cast<double>(stored) / 20480);
    case timesThrust: return ValueText(static_cast<double>(stored) * thrustScale);
    case per512Single: return ValueText(static_cast<float>(stored) / 512.0f);
    case colour: return ValueText(stored + 4096);
    case colourOrBlank: return stored == 0 ? " " : ValueText(stored + 4096);
    case gear: return stored == 0 ? "FIX" : stored == 256 ? "RET" : "";
    case notShown: return "";
    }
    return "";
}

} // namespace

const std::span<const FieldSpec> fieldSpecs{fields};

const FieldSpec& fieldSpec(std::string_view name)
{
    for (const FieldSpec& f : fields)
        if (f.name == name)
            return f;
    throw std::out_of_range("unknown field " + std::string(name));
}

namespace {

// The searches read their window once and step through it in memory.
std::int32_t int32At(const std::vector<std::uint8_t>& bytes, std::size_t i)
{
    return static_cast<std::int32_t>(std::uint32_t(bytes[i]) | (std::uint32_t(bytes[i + 1]) << 8)
                                     | (std::uint32_t(bytes[i + 2]) << 16) | (std::uint32_t(bytes[i + 3]) << 24));
}

std::int16_t int16At(const std::vector<std::uint8_t>& bytes, std::size_t i)
{
    return static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8));
}

// The first position from 1 to `last` holding the 32-bit marker, or 0.
Position findMarker(const AircraftFile& file, std::int32_t marker, Position last)
{
    const auto window = file.readBytes(1, static_cast<std::size_t>(last) + 3);
    for (std::size_t i = 0; i < static_cast<std::size_t>(last); ++i)
        if (int32At(window, i) == marker)
            return static_cast<Position>(i) + 1;
    return 0;
}

} // namespace

NameField NameField::locate(const AircraftFile& file)
{
    NameField field;
    const auto window = file.readBytes(9, 39 - 9 + 2);
    // No early exit: the last terminator in the window wins.
    for (Position p = 9; p <= 39; ++p)
        if (int16At(window, static_cast<std::size_t>(p - 9)) == nameTerminator)
            field.nameEnd = p - 1;
    return field;
}

Position FlightBlock::findFlightBase(const AircraftFile& file)
{
    Position p = findMarker(file, flightMarker, 2048);
    return p ? p : 2049;
}

std::int64_t FlightBlock::probeHorsepower(const AircraftFile& file)
{
    const auto window = file.readBytes(1, 1500 + 4);
    auto at = [&](std::size_t i, const char* text) { return std::memcmp(window.data() + i, text, 5) == 0; };
    for (std::size_t i = 0; i < 1500; ++i) {
        if (at(i, "sim4n"))
            return 2094;
        if (at(i, "sim5n"))
            return 34;
    }
    return 2830;
}

Position ColourTable::findColourBase(const AircraftFile& file)
{
    Position q = findMarker(file, colourMarker, 2000);
    return (q ? q : 2001) + 7;
}

Position fieldPosition(const FieldSpec& field, const Landmarks& at, int place)
{
    Position base = 0;
    switch (field.anchor) {
    case flightBase: base = at.flight.flightBase; break;
    case horsepower: base = at.flight.flightBase + at.flight.horsepowerOffset; break;
    case colourBase: base = at.colours.colourBase; break;
    }
    return base + field.offset + place * widthBytes(field.width);
}

std::string showField(const AircraftFile& file, const Landmarks& at, const FieldSpec& field)
{
    std::int64_t stored = readStored(file, field.width, fieldPosition(field, at));
    std::int64_t second = field.places > 1 ? readStored(file, field.width, fieldPosition(field, at, 1)) : 0;
    return ruleText(field.shown, stored, second);
}

void writeField(AircraftFile& file, const Landmarks& at, const FieldSpec& field, double x)
{
    std::vector<Pending> writes;
    auto add = [&](const FieldSpec& f) {
        double v = writtenValue(f.written, x);
        std::int32_t narrowed = 0;
        try {
            narrowed = f.width == int16 ? toInt16(v) : toInt32(v);
        } catch (const AircraftError& e) {
            throw AircraftError(std::string(e.what()) + ", so nothing was written");
        }
        for (int place = 0; place < f.places; ++place)
            writes.push_back({fieldPosition(f, at, place), widthBytes(f.width), narrowed});
    };
    add(field);
    for (const FieldSpec& f : fields)
        if (f.with == field.name)
            add(f);

    std::int64_t end = file.size();
    for (const Pending& w : writes)
        if (w.at < 1 || w.at - 1 + w.bytes > end)
            throw AircraftError("\"" + file.name() + "\" is " + std::to_string(end) + " bytes long; the field at byte "
                                + std::to_string(w.at) + " lies past its end, so nothing was written");
    for (const Pending& w : writes) {
        if (w.bytes == 2)
            file.writeInt16(w.at, static_cast<std::int16_t>(w.value));
        else
            file.writeInt32(w.at, w.value);
    }
}

void writeEntry(AircraftFile& file, const Landmarks& at, const FieldSpec& field, std::string_view text)
{
    double x = 0;
    try {
        x = parseEntry(text);
    } catch (const AircraftError& e) {
        throw AircraftError(std::string(e.what()) + ", so nothing was written");
    }
    writeField(file, at, field, x);
}

std::string readName(const AircraftFile& file, const NameField& field)
{
    auto n = static_cast<std::size_t>(std::clamp<std::int64_t>(field.capacity(), 0, shownNameBytes));
    auto bytes = file.readBytes(NameField::start, n);
    auto zero = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return fromCp1252(std::string(bytes.begin(), zero));
}

void writeName(AircraftFile& file, const NameField& field, std::string_view utf8)
{
    if (field.nameEnd == 0)
        throw AircraftError("No name field was found in \"" + file.name() + "\", so the name was not written");
    std::string bytes = toCp1252(utf8);
    auto capacity = static_cast<std::size_t>(field.capacity());
    if (bytes.size() > capacity)
        throw AircraftError("The name has " + std::to_string(bytes.size()) + " characters but only "
                            + std::to_string(capacity) + " fit, so it was not written");
    bytes.resize(capacity, ' ');
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    file.writeBytes(NameField::start, {data, bytes.size()});
}

} // namespace aircraft

namespace aircraft {
namespace {

// Code points of the bytes 0x80 to 0x9F; the five bytes Windows-1252 leaves
// unassigned keep their own value so that they read back unchanged.
constexpr std::array<char32_t, 32> cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t fromByte(std::uint8_t b) { return b >= 0x80 && b <= 0x9F ? cp1252High[b - 0x80] : b; }

char toByte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    auto found = std::find(cp1252High.begin(), cp1252High.end(), c);
    return found == cp1252High.end() ? '?' : static_cast<char>(0x80 + (found - cp1252High.begin()));
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s[i], advancing i; a malformed one yields
// a character no 8-bit set holds.
char32_t nextCodePoint(std::string_view s, std::size_t& i)
{
    constexpr char32_t invalid = 0xFFFD;
    auto lead = static_cast<std::uint8_t>(s[i++]);
    if (lead < 0x80)
        return lead;
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (more < 0 || lead > 0xF4)
        return invalid;
    char32_t c = lead & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        if (i >= s.size() || (static_cast<std::uint8_t>(s[i]) & 0xC0) != 0x80)
            return invalid;
        c = (c << 6) | (static_cast<std::uint8_t>(s[i++]) & 0x3F);
    }
    // An overlong form would smuggle in a byte its short form does not give.
    constexpr char32_t shortest[] = {0, 0x80, 0x800, 0x10000};
    return c < shortest[more] ? invalid : c;
}

} // namespace

std::string toCp1252(std::string_view utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();)
        out += toByte(nextCodePoint(utf8, i));
    return out;
}

std::string fromCp1252(std::string_view bytes)
{
    std::string out;
    for (char b : bytes)
        appendUtf8(out, fromByte(static_cast<std::uint8_t>(b)));
    return out;
}

} // namespace aircraft
