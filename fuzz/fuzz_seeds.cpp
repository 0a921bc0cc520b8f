// fuzz_seeds FOLDER: writes the starting corpus of each fuzz target into
// FOLDER/numbers, FOLDER/layout, FOLDER/writes, FOLDER/history and
// FOLDER/text. The files
// are made here, from the sample aircraft and the tables below, so the
// corpus is the project's own and needs no binary files in the repository.

#include "field_table.h"
#include "fingerprint.h"
#include "fuzz_support.h"
#include "history_format.h"
#include "sample_aircraft.h"
#include "session.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;
using namespace std::string_view_literals;

// Entry texts around each rule.
// clang-format off
constexpr std::string_view entryTexts[] = {
    // blanks and signs
    "", "0", " 1 000", "\t-1\n2", "-7", "+7", ".5", "-.5", "-0",
    // exponents, E and D
    "1e3", "1E3", "1d400", "1D-400", "1e", "1e+", "1e-5", "1.5E+15",
    // what stops the reading, the radix prefix among it
    "12abc", "1.5.7", "abc", "&H10", "&O17",
    // the field limits and halves
    "32767", "32767.5", "32767.25", "-32768.5", "65534", "2147483647", "2147483648", "-2147483648.5",
    "0.8", "16384",
    // the ends of the double range
    "4e-320", "1.7976931348623157e308", "1.7976931348623159E308", "0.000000000000000000001e330",
    "99999999999999999999999",
    // exponents at the ends of the 64-bit range
    "10e9223372036854775807", "0.01e-9223372036854775808",
};
// clang-format on

// Outside text around each rule of its printed forms.
// clang-format off
constexpr std::string_view outsideTexts[] = {
    // plain, and characters from past ASCII that every form keeps
    "", "Piper Cub.AIR", "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x9B\xA9", "\xC2\xA0\xE2\x80\x8B\xE2\x80\x8D",
    // controls: C0 (the NUL among them), DEL, C1, terminal sequences
    "a\nb\tc\rd"sv, "nul\0byte"sv, "\x7F", "\xC2\x85" "next line", "\xC2\x9B" "31m",
    "\x1B[2J\x1B[31mred\x1B[0m", "\x1B]8;;https://example.org\x07link\x1B]8;;\x07", "\x1B]0;title\x1B\\",
    // bidirectional controls, separators, the byte order mark
    "invoice\u202Efdp.exe", "\u202A\u202B\u202C\u202D", "\u2066\u2067\u2068\u2069", "\u200E\u200F\u061C",
    "one\u2028two\u2029three", "\uFEFFname",
    // malformed UTF-8: cut short, stray, overlong, surrogates, past U+10FFFF
    "\xC3", "\xC3(", "\xE2\x82", "\xE2\x82(", "\xF0\x9F\x98", "\x80\xBF", "\xFE\xFF", "\xC0\xAF", "\xE0\x80\xAF",
    "\xED\xA0\x80\xED\xB0\x80", "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "\xEF\xBF\xBD" "kept",
    // what JSON escapes, and what the escapes would be mistaken for
    "say \"hi\"", "back\\slash", "\\n\\x1B\\u202E", "/\\u0000",
    // CSV: commas and quotes, formulas, numbers
    "fleet, old", "\"quoted\"", "=1+1", "=HYPERLINK(\"https://example.org\",\"x\")", "+cmd|' /C calc'!A0", "@SUM(A1)",
    "-2+3", "\t=1", "\r=1", "=1,\"2\"", "-1", "+1.5", "-.5", "-5.", "1e5", "-1e+5", "-1e", "-", "+.", "-1,5",
};
// clang-format on

Bytes bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

void put(Bytes& file, std::size_t position, std::string_view bytes)
{
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(position - 1));
}

// Files for the searches: the fleet, its first file cut short at the edges
// of the windows, files with landmarks at the ends of their windows or
// twice, files without any, and one longer than the bytes held in memory.
std::vector<std::pair<std::string, Bytes>> layoutSeeds()
{
    std::vector<std::pair<std::string, Bytes>> seeds;
    for (const samples::Sample& s : samples::sampleFleet())
        seeds.emplace_back(s.fileName, samples::buildAircraft(s.plan));

    Bytes whole = samples::buildAircraft({});
    for (int length : {1, 9, 40, 1504, 2051, 3000})
        seeds.emplace_back("cut" + std::to_string(length), Bytes(whole.begin(), whole.begin() + length));

    Bytes twoTerminators = samples::buildAircraft({.name = "Kestrel", .capacity = 11}); // the first at 20
    put(twoTerminators, 30, std::string_view("\x00\x04", 2));
    seeds.emplace_back("two-terminators", twoTerminators);

    Bytes bothTexts = samples::buildAircraft({.horsepower = samples::HorsepowerKind::sim5n, .horsepowerTextAt = 100});
    put(bothTexts, 1496, "sim4n");
    seeds.emplace_back("sim5n-then-sim4n", bothTexts);

    seeds.emplace_back("marker-at-1", samples::buildAircraft({.name = "Edge", .capacity = 4, .flightBase = 1}));
    seeds.emplace_back("marker-at-2048", samples::buildAircraft({.flightBase = 2048, .colourMarkerAt = 2000}));
    seeds.emplace_back("long", samples::buildAircraft({.length = 9000}));
    seeds.emplace_back("zeros", Bytes(3000, 0));
    seeds.emplace_back("blanks", Bytes(3000, ' '));
    return seeds;
}

// One encoded write for fuzz_writes: selector, length, text.
void addWrite(Bytes& out, std::string_view row, std::string_view text)
{
    std::size_t index = 0;
    while (aircraft::fieldTable[index].name != row)
        if (++index == aircraft::fieldTable.size())
            throw std::invalid_argument("no row " + std::string(row));
    out.push_back(static_cast<std::uint8_t>(index));
    out.push_back(static_cast<std::uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

struct WriteSeed {
    std::string_view name;
    std::vector<std::pair<std::string_view, std::string_view>> writes; // row, text
};

const std::vector<WriteSeed> writeSeeds = {
    {"engines", {{"engineCount", "3"}}},
    {"fuel-and-weight", {{"mainFuel", "65534"}, {"auxFuel", "7"}, {"dryWeight", "2147483647"}}},
    {"overflows", {{"horsepower", "32767.5"}, {"jetThrust", "1e9"}, {"overspeedMach", "30000"}}},
    {"jet", {{"overspeedMach", ".8"}, {"jetThrust", "3500"}, {"jetFuelConsumption", "0.85"}}},
    {"colours", {{"colourSlotA", "5"}, {"colourSlotC", "0"}, {"colourSlotK", "13"}}},
    {"names", {{"name", "Piper"}, {"name", "Caf\xc3\xa9 \xe2\x82\xac"}, {"name", "A name far too long for its field"}}},
    {"overlapping", {{"engineCount", "2"}, {"clearedWithEngines1", "9"}, {"gearType", "256"}, {"name", ""}}},
};

// fuzz_history's records, each a 16-bit length and its body (a record
// without its frame), after a head byte and the steps.
Bytes historySeed(std::uint8_t head, const Bytes& steps, const std::vector<Bytes>& records)
{
    Bytes input{head};
    input.insert(input.end(), steps.begin(), steps.end());
    for (const Bytes& r : records) {
        const std::size_t n = r.size() - 8;
        input.push_back(static_cast<std::uint8_t>(n));
        input.push_back(static_cast<std::uint8_t>(n >> 8));
        input.insert(input.end(), r.begin() + 8, r.end());
    }
    return input;
}

Bytes joined(const std::vector<Bytes>& records)
{
    Bytes out;
    for (const Bytes& r : records)
        out.insert(out.end(), r.begin(), r.end());
    return out;
}

// Histories of the sample as fuzz_history writes it, which holds what their
// changes left: the engine count's three places and the dry weight's, each
// changed to the sample's bytes from others. Their proofs are the sample's
// own fingerprints, so that undo, redo and revert go on without force.
void writeHistorySeeds(const fs::path& folder)
{
    using namespace aircraft;
    const Bytes sample = samples::buildAircraft({});
    const auto held = [&](Position at, std::size_t n) {
        return Bytes(sample.begin() + (at - 1), sample.begin() + (at - 1) + static_cast<std::ptrdiff_t>(n));
    };
    Change engines;
    engines.id = 1;
    engines.program = editorProgram;
    for (Position at : {257 + 204, 257 + 610, 257 + 616})
        engines.places.push_back({at, {2, 0}, held(at, 2)});
    engines.fields = {{"engineCount", " 2", " 1"}};
    Change weight;
    weight.id = 2;
    weight.program = cliProgram;
    weight.places.push_back({257 + 370, {0x61, 0x1E, 0, 0}, held(257 + 370, 4)});
    // Cut short half way: the engine count's first place not yet written, the weight written.
    Change halfWay;
    halfWay.id = 3;
    halfWay.places = {{engines.places[0].at, held(engines.places[0].at, 2), {2, 0}}, weight.places[0]};

    const fs::path aircraftName = folder / "sample.AIR";
    samples::writeAircraft(aircraftName, sample);
    {
        AircraftFile file;
        file.open(aircraftName.string(), AircraftFile::Access::readOnly);
        const Landmarks at = locateAll(file);
        std::vector<Place> both = engines.places;
        both.push_back(weight.places[0]);
        const Fingerprint none = fingerprintWith(file, both, Side::before);
        const Fingerprint first = fingerprintWith(file, weight.places, Side::before);
        engines.proof = Proof{none, first, at};
        weight.proof = Proof{first, fingerprintOf(file), at};
        halfWay.proof = Proof{fingerprintWith(file, halfWay.places, Side::before),
                              fingerprintWith(file, halfWay.places, Side::after), at};
        file.closeAll();
    }
    fs::remove(aircraftName);

    const auto change1 = record::change(engines);
    const auto change2 = record::change(weight);
    const auto cutShort = record::change(halfWay);
    const auto done1 = record::done(1);
    const auto done2 = record::done(2);
    engines.proof.reset();
    weight.proof.reset();
    const auto begin1 = record::change(engines);
    const auto begin2 = record::change(weight);

    // Head bits: 0x10 as it comes, 0x20 the first format, 0x40 read only;
    // a step's high bit forces it.
    samples::writeAircraft(folder / "undo-redo", historySeed(3, {0, 0, 1}, {change1, done1, change2, done2}));
    samples::writeAircraft(folder / "cut-short-whole", historySeed(1, {2}, {change1, done1, change2}));
    samples::writeAircraft(folder / "cut-short-half", historySeed(2, {0, 2}, {change1, done1, cutShort}));
    samples::writeAircraft(folder / "cut-short-read-only", historySeed(0x41, {0}, {cutShort}));
    samples::writeAircraft(folder / "first-format", historySeed(0x23, {0, 0x80, 0x81}, {begin1, done1, begin2, done2}));
    samples::writeAircraft(folder / "first-format-cut-short", historySeed(0x21, {0x82}, {begin1, done1, begin2}));
    // Taken as it comes: other files' histories, which are left alone.
    Bytes raw{0x12, 0, 2};
    const HistoryOwner elsewhere{"/elsewhere/A.AIR", 1, 2};
    const Bytes other = joined({record::file(elsewhere), change1, done1, change2});
    raw.insert(raw.end(), other.begin(), other.end());
    samples::writeAircraft(folder / "raw", raw);
    Bytes rawFirst{0x12, 0, 2};
    const Bytes otherFirst = joined({fuzz::firstFormatPath(elsewhere.path), begin1, done1, begin2});
    rawFirst.insert(rawFirst.end(), otherFirst.begin(), otherFirst.end());
    samples::writeAircraft(folder / "raw-first-format", rawFirst);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds FOLDER\n";
        return 2;
    }
    try {
        fs::path out = argv[1];
        for (const char* target : {"numbers", "layout", "writes", "history", "text"})
            fs::create_directories(out / target);

        int n = 0;
        for (std::string_view text : entryTexts)
            samples::writeAircraft(out / "numbers" / ("entry" + std::to_string(n++)), bytesOf(text));

        n = 0;
        for (std::string_view text : outsideTexts)
            samples::writeAircraft(out / "text" / ("text" + std::to_string(n++)), bytesOf(text));

        auto files = layoutSeeds();
        for (const auto& [name, bytes] : files)
            samples::writeAircraft(out / "layout" / name, bytes);

        for (std::size_t i = 0; i < writeSeeds.size(); ++i) {
            const WriteSeed& seed = writeSeeds[i];
            Bytes input{static_cast<std::uint8_t>(seed.writes.size())};
            for (const auto& [row, text] : seed.writes)
                addWrite(input, row, text);
            const Bytes& file = files[i % files.size()].second;
            input.insert(input.end(), file.begin(), file.end());
            samples::writeAircraft(out / "writes" / seed.name, input);
        }
        writeHistorySeeds(out / "history");
    } catch (const std::exception& e) {
        std::cerr << "fuzz_seeds: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
