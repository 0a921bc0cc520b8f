#pragma once

// Builds aircraft files of this project's own making, for the tests, the
// benchmark and a first look at the editor. Written from the file layout
// alone, independently of the core's tables, so that the two check each other.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace samples {

// The file layout as this builder writes it, the tests' one copy of it apart
// from the core: each stored place, the landmark it counts from, how far
// from it, its width, and what the number a user types for it is stored as
// (before rounding).
enum class From {
    flight, // the flight marker's position
    horsepower, // the flight marker's position + horsepowerOffset(kind)
    colour, // the colour marker's position + 7
};

struct Place {
    std::string_view name; // a fuel tank's halves: mainFuelA and mainFuelB
    From from;
    int offset;
    int bytes;
    double (*stored)(double typed);
};

extern const std::span<const Place> layout;

// The places of a field by the name the pages' rows use: a row's own place,
// or the fuel tank's two halves.
std::vector<Place> placesOf(std::string_view field);

// Which simulator version a file claims, and so where its horsepower lies.
enum class HorsepowerKind {
    sim4n, // the text "sim4n" near the start; horsepower at flightBase + 2094
    sim5n, // the text "sim5n" near the start; horsepower at flightBase + 34
    neither, // no such text; horsepower at flightBase + 2830
};

// Stored values by the name of a flight or horsepower place of the layout.
// A field left out is stored as 0.
using FieldValues = std::map<std::string, std::int64_t, std::less<>>;

// A small single-engine trainer with fixed gear.
FieldValues trainerValues();

// A colour slot's stored value for a chart colour (0 to 13).
constexpr std::int16_t storedColour(int chartNumber) { return static_cast<std::int16_t>(chartNumber - 4096); }

struct SamplePlan {
    std::string name = "Kestrel Trainer"; // stored bytes (Windows-1252), zero padded
    int capacity = 24; // name bytes 9 to 8 + capacity; 1 to 30
    std::int64_t flightBase = 257; // 1 to 2048
    std::int64_t colourMarkerAt = 1201; // q, 1 to 2000; the slots lie at q + 7 to q + 28
    HorsepowerKind horsepower = HorsepowerKind::neither;
    std::int64_t horsepowerTextAt = 0; // 1 to 1500; 0: the first free place from 1400 down
    FieldValues values = trainerValues();
    std::array<std::int16_t, 11> colourSlots = {storedColour(5), storedColour(4), storedColour(2)};
    std::size_t length = 6144;
    std::uint32_t seed = 1; // of the filler bytes
};

// The file's bytes. Throws std::invalid_argument for a plan whose parts
// overlap, lie outside their windows or do not fit the length.
std::vector<std::uint8_t> buildAircraft(const SamplePlan& plan);

// Where each horsepower kind puts the horsepower, from flightBase.
std::int64_t horsepowerOffset(HorsepowerKind kind);

struct Sample {
    std::string fileName;
    SamplePlan plan;
};

// The sample fleet: every horsepower kind, both gear types, a jet, a glider,
// a biplane and an airliner; one file name is in lower case.
std::vector<Sample> sampleFleet();

// Creates or replaces the file with exactly these bytes. Throws std::runtime_error.
void writeAircraft(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path);

} // namespace samples
