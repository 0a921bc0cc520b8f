// The input is an aircraft file of any length. Opening it, running the four
// searches and reading every shown field and the name must not crash or
// read outside the file's bytes; each search must find exactly what a plain
// scan of the bytes finds (so its result lies in its window or is its
// fall-back); reads past the end yield zeros; and nothing is changed.

#include "aircraft_file.h"
#include "cp1252.h"
#include "error.h"
#include "field_table.h"
#include "fuzz_support.h"
#include "name_field.h"

#include <algorithm>
#include <span>
#include <vector>

using namespace aircraft;

namespace {

using Bytes = std::span<const std::uint8_t>;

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

void checkField(const AircraftFile& file, Bytes data, const Landmarks& at, const FieldLayout& field)
{
    if (field.width == Width::text)
        return; // the name's, below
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
        static_cast<void>(showField(file, at, field));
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

    const Landmarks at = locateAll(file);
    const NameField name{at[Landmark::nameEnd]};
    FUZZ_CHECK(name.nameEnd == fuzz::expectedNameEnd(bytes));
    FUZZ_CHECK(at[Landmark::flightBase] == fuzz::expectedFlightBase(bytes));
    FUZZ_CHECK(at[Landmark::horsepowerOffset] == fuzz::expectedHorsepowerOffset(bytes));
    FUZZ_CHECK(at[Landmark::colourBase] == fuzz::expectedColourBase(bytes));

    for (const FieldLayout& field : fieldTable)
        checkField(file, bytes, at, field);

    // The shown name is the stored bytes up to the first zero, at most 24.
    auto shown = static_cast<std::size_t>(std::clamp<std::int64_t>(name.capacity(), 0, 24));
    auto stored = expectedBytes(bytes, NameField::start, shown);
    stored.erase(std::find(stored.begin(), stored.end(), 0), stored.end());
    FUZZ_CHECK(toCp1252(showField(file, at, fieldLayout(FieldId::name))) == std::string(stored.begin(), stored.end()));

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
