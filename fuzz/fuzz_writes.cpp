// An aircraft file and a sequence of writes, both taken from the input:
//
//   count, then count % 16 writes, then the file's bytes;
//   a write is a selector, a length and length % 32 bytes of entry text;
//   the selector modulo (rows + 1) picks a field row, or the name after the last row.
//
// The landmarks are located once, as a page does when it is prepared. After
// each write the file holds exactly what an oracle of this file's own says:
// the places and scales of the sample builder's layout, written apart from
// the core's field table so that each checks the other, and the ranges of
// the stored widths. A write
// the oracle refuses changes nothing, and one it takes changes only its
// places; what the core reads is what the file holds.

#include "aircraft_file.h"
#include "cp1252.h"
#include "error.h"
#include "field_table.h"
#include "fuzz_support.h"
#include "numbers.h"
#include "sample_aircraft.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using namespace aircraft;

namespace {

struct Write {
    std::size_t row; // in the field table
    std::string text;
};

struct Input {
    std::vector<Write> writes;
    std::span<const std::uint8_t> file;
};

Input decode(std::span<const std::uint8_t> data)
{
    Input in;
    std::size_t i = 0;
    int count = data.empty() ? 0 : data[i++] % 16;
    for (; count > 0 && i + 2 <= data.size(); --count) {
        std::size_t row = data[i] % fieldTable.size();
        std::size_t length = std::min<std::size_t>(data[i + 1] % 32, data.size() - i - 2);
        const char* text = reinterpret_cast<const char*>(data.data() + i + 2);
        in.writes.push_back({row, std::string(text, length)});
        i += 2 + length;
    }
    in.file = data.subspan(i);
    return in;
}

// The rows whose DONE writes other rows' places too, from the same x.
const std::map<std::string_view, std::vector<std::string_view>> writtenWith = {
    {"engineCount", {"clearedWithEngines1", "clearedWithEngines2"}},
    {"overspeedMach", {"overspeedMachB"}},
};

// Where a row's DONE writes, and what.
std::vector<samples::Place> placesOf(std::string_view row)
{
    std::vector<samples::Place> out = samples::placesOf(row);
    if (auto with = writtenWith.find(row); with != writtenWith.end())
        for (std::string_view other : with->second)
            out.push_back(samples::placesOf(other).front());
    return out;
}

struct Where {
    Position flightBase, horsepowerOffset, colourBase, nameEnd;
};

// The file after the write as the oracle sees it, or nothing when it refuses.
std::optional<std::vector<std::uint8_t>> expectedAfter(std::vector<std::uint8_t> file, const Where& at, const Write& w)
{
    auto fits = [&](Position first, std::size_t n) {
        return first >= 1 && first - 1 + static_cast<Position>(n) <= static_cast<Position>(file.size());
    };
    if (fieldTable[w.row].name == "name") {
        if (at.nameEnd == 0)
            return std::nullopt;
        // Composed as the core composes it, which the name tests hold to
        // Unicode's composition.
        const std::string text = composedForCp1252(w.text);
        std::string bytes = toCp1252(text);
        // A character without a byte of its own does not come back as typed;
        // control characters (the unassigned bytes read as C1 controls) are
        // refused too.
        const auto control = [](unsigned char b) {
            return b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        };
        if (fromCp1252(bytes) != text || std::any_of(bytes.begin(), bytes.end(), control))
            return std::nullopt;
        auto capacity = static_cast<std::size_t>(at.nameEnd - 8);
        if (bytes.size() > capacity || !fits(9, capacity))
            return std::nullopt;
        bytes.resize(capacity, ' ');
        std::copy(bytes.begin(), bytes.end(), file.begin() + 8);
        return file;
    }
    double x = 0;
    try {
        x = parseEntry(w.text);
    } catch (const AircraftError&) {
        return std::nullopt;
    }
    std::vector<std::pair<Position, std::vector<std::uint8_t>>> puts;
    for (const samples::Place& p : placesOf(fieldTable[w.row].name)) {
        const double v = std::nearbyint(p.stored(x)); // halfway to even, in the default rounding mode
        const double limit = p.bytes == 2 ? 32768.0 : 2147483648.0;
        if (!(v >= -limit && v < limit))
            return std::nullopt;
        const Position base = p.from == samples::From::flight       ? at.flightBase
                              : p.from == samples::From::horsepower ? at.flightBase + at.horsepowerOffset
                                                                    : at.colourBase;
        const Position first = base + p.offset;
        if (!fits(first, static_cast<std::size_t>(p.bytes)))
            return std::nullopt;
        auto u = static_cast<std::uint32_t>(static_cast<std::int64_t>(v));
        std::vector<std::uint8_t> little;
        for (int i = 0; i < p.bytes; ++i)
            little.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
        puts.emplace_back(first, little);
    }
    for (const auto& [first, little] : puts)
        std::copy(little.begin(), little.end(), file.begin() + (first - 1));
    return file;
}

// Applies the write; returns whether the core took it.
bool apply(AircraftFile& file, const Landmarks& at, const Write& w)
{
    try {
        file.write(planEntry(file, fieldTable[w.row], at, w.text));
        return true;
    } catch (const AircraftError&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::MemoryFile memory;
    Input in = decode({data, size});
    if (in.file.empty())
        return 0; // opening an empty file is refused; fuzz_layout checks that
    memory.fill(in.file);

    AircraftFile file;
    file.open(memory.name());
    const Landmarks at = locateAll(file);
    const Where where{fuzz::expectedFlightBase(in.file), fuzz::expectedHorsepowerOffset(in.file),
                      fuzz::expectedColourBase(in.file), fuzz::expectedNameEnd(in.file)};

    std::vector<std::uint8_t> now(in.file.begin(), in.file.end());
    for (const Write& w : in.writes) {
        const auto expected = expectedAfter(now, where, w);
        const bool taken = apply(file, at, w);
        std::vector<std::uint8_t> after = memory.contents();
        FUZZ_CHECK(taken == expected.has_value());
        FUZZ_CHECK(after == (expected ? *expected : now));
        FUZZ_CHECK(file.readBytes(1, after.size()) == after);
        now = std::move(after);
    }
    file.closeAll();
    FUZZ_CHECK(memory.contents() == now);
    return 0;
}
