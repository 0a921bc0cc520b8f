// The input is an aircraft file of any length. Opening it, running the four
// searches and reading every shown field and the name must not crash or
// read outside the file's bytes; each search must find exactly what a plain
// scan of the bytes finds (so its result lies in its window or is its
// fall-back); reads past the end yield zeros; and nothing is changed.

#include "aircraft_file.h"
#include "error.h"
#include "fuzz_support.h"
#include "cp1252.h"
#include "layout.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

using namespace aircraft;

namespace {

using Bytes = std::span<const std::uint8_t>;

// The 0-based index of the first start of `pattern` at 0-based 0 to last,
// or nothing.
std::optional<std::size_t> firstAt(Bytes data, std::string_view pattern, std::size_t last)
{
    auto window = data.first(std::min(data.size(), last + pattern.size()));
    auto found = std::search(window.begin(), window.end(), pattern.begin(), pattern.end(),
                             [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); });
    if (found == window.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - window.begin());
}

Position expectedNameEnd(Bytes data)
{
    Position end = 0;
    for (std::size_t i = 8; i <= 38 && i + 1 < data.size(); ++i)
        if (data[i] == 0x00 && data[i + 1] == 0x04)
            end = static_cast<Position>(i); // the name ends on the byte before, at 1-based i
    return end;
}

Position expectedFlightBase(Bytes data)
{
    auto at = firstAt(data, std::string_view("\x03\x00\x00\x0C", 4), 2047);
    return at ? static_cast<Position>(*at + 1) : 2049;
}

std::int64_t expectedHorsepowerOffset(Bytes data)
{
    auto sim4 = firstAt(data, "sim4n", 1499);
    auto sim5 = firstAt(data, "sim5n", 1499);
    if (sim4 && (!sim5 || *sim4 < *sim5))
        return 2094;
    return sim5 ? 34 : 2830;
}

Position expectedColourBase(Bytes data)
{
    auto at = firstAt(data, std::string_view("\x02\x00\x00\x20", 4), 1999);
    return (at ? static_cast<Position>(*at + 1) : 2001) + 7;
}

// The bytes at 1-based p to p + n - 1, zero past the end.
std::vector<std::uint8_t> expectedBytes(Bytes data, Position p, std::size_t n)
{
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        Position at = p - 1 + static_cast<Position>(i);
        out[i] = at >= 0 && at < static_cast<Position>(data.size()) ? data[static_cast<std::size_t>(at)] : 0;
    }
    return out;
}

void checkRead(const AircraftFile& file, Bytes data, Position p, std::size_t n)
{
    FUZZ_CHECK(file.readBytes(p, n) == expectedBytes(data, p, n));
}

void checkField(const AircraftFile& file, Bytes data, const Landmarks& at, const FieldSpec& field)
{
    std::size_t width = field.width == Width::int16 ? 2 : 4;
    for (int place = 0; place < field.places; ++place) {
        Position p = fieldPosition(field, at, place);
        auto expected = expectedBytes(data, p, width);
        std::uint32_t u = 0;
        for (std::size_t i = width; i-- > 0;)
            u = (u << 8) | expected[i];
        if (width == 2)
            FUZZ_CHECK(file.readInt16(p) == static_cast<std::int16_t>(u));
        else
            FUZZ_CHECK(file.readInt32(p) == static_cast<std::int32_t>(u));
    }
    if (field.shown != Shown::notShown)
        showField(file, at, field);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::MemoryFile memory;
    Bytes bytes(data, size);
    memory.fill(bytes);

    AircraftFile file;
    if (size == 0) {
        bool refused = false;
        try {
            file.open(memory.name());
        } catch (const AircraftError&) {
            refused = true;
        }
        FUZZ_CHECK(refused && !file.isOpen());
        return 0;
    }
    file.open(memory.name());

    const Landmarks at = fuzz::locateAll(file);
    const NameField name{at[Landmark::nameEnd]};
    FUZZ_CHECK(name.nameEnd == expectedNameEnd(bytes));
    FUZZ_CHECK(at[Landmark::flightBase] == expectedFlightBase(bytes));
    FUZZ_CHECK(at[Landmark::horsepowerOffset] == expectedHorsepowerOffset(bytes));
    FUZZ_CHECK(at[Landmark::colourBase] == expectedColourBase(bytes));

    for (const FieldSpec& field : fieldSpecs)
        checkField(file, bytes, at, field);

    // The shown name is the stored bytes up to the first zero, at most 24.
    auto shown = static_cast<std::size_t>(std::clamp<std::int64_t>(name.capacity(), 0, 24));
    auto stored = expectedBytes(bytes, NameField::start, shown);
    stored.erase(std::find(stored.begin(), stored.end(), 0), stored.end());
    FUZZ_CHECK(toCp1252(readName(file, name)) == std::string(stored.begin(), stored.end()));

    // Reads around both ends of the file and of the bytes held in memory.
    auto length = static_cast<Position>(size);
    constexpr auto held = static_cast<Position>(AircraftFile::cachedBytes);
    for (Position p : {Position{1}, std::max<Position>(1, length - 2), length, length + 1, held - 2, held + 1})
        checkRead(file, bytes, p, 7);

    file.closeAll();
    auto after = memory.contents();
    FUZZ_CHECK(std::equal(after.begin(), after.end(), bytes.begin(), bytes.end()));
    return 0;
}
