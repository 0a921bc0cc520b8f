/*
 * Holds two tables: how stored numbers become display text and a value in typed units, and how a
 * typed number becomes the one to store. rule() uses the enumerator as an index, so the rows must
 * follow the enumerations, which static_asserts check at compile time. The functions that show a
 * number read the first place without checking that it exists, and sumOfHalves reads a second.
 */
#include "rules.h"

#include "name_field.h"
#include "numbers.h"

#include <algorithm>
#include <iterator>

namespace aircraft {
namespace {

using P = StoredPlaces;
using Number = std::optional<double>;

std::string gearWord(std::int64_t v)
{
    for (const GearType& g : gearTypes)
        if (v == g.stored)
            return std::string(g.word);
    // A stored value other than 0 or 256 has no word, so its text is empty.
    return "";
}

// The float result selects the single-precision ValueText with its 7 digits: a stored 100 shows as
// " .1953125".
float per512(std::int64_t v) { return static_cast<float>(v) / 512.0f; }

// The name as a display shows it: from its first bytes, at most 24, up to
// a zero byte.
std::string nameText(StoredPlaces bytes)
{
    std::array<std::uint8_t, NameField::mostShown> shown{};
    const std::size_t n = std::min(bytes.size(), shown.size());
    // The cast keeps the low 8 bits, so a byte comes out the same whether it was read as -23 or as
    // 233.
    std::transform(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n), shown.begin(),
                   [](std::int64_t b) { return static_cast<std::uint8_t>(b); });
    return shownAircraftName(std::span(shown).first(n));
}

// clang-format off
// In the order of the enumerations: row k is rule k.
constexpr ShownRule shownRules[] = {
    {Shown::value, "the value",
     [](P s) { return ValueText(s[0]); }, [](P s) -> Number { return s[0]; }},
    {Shown::sumOfHalves, "the two halves added",
     [](P s) { return ValueText(s[0] + s[1]); }, [](P s) -> Number { return s[0] + s[1]; }},
    {Shown::per20480, "value / 20480",
     [](P s) { return ValueText(static_cast<double>(s[0]) / 20480); },
     [](P s) -> Number { return static_cast<double>(s[0]) / 20480; }},
    {Shown::timesThrust, "value * 13.67188",
     [](P s) { return ValueText(static_cast<double>(s[0]) * thrustScale); },
     [](P s) -> Number { return static_cast<double>(s[0]) * thrustScale; }},
    {Shown::per512Single, "value / 512, single precision",
     [](P s) { return ValueText(per512(s[0])); }, [](P s) -> Number { return per512(s[0]); }},
    {Shown::colour, "value + 4096",
     [](P s) { return ValueText(s[0] + 4096); }, [](P s) -> Number { return s[0] + 4096; }},
    {Shown::colourOrBlank, "value + 4096; 0 as a blank",
     [](P s) { return s[0] == 0 ? std::string(" ") : ValueText(s[0] + 4096); },
     [](P s) -> Number { return s[0] == 0 ? std::nullopt : Number{s[0] + 4096}; }},
    {Shown::gear, "FIX for 0, RET for 256, else nothing",
     [](P s) { return gearWord(s[0]); }, [](P) -> Number { return std::nullopt; }},
    {Shown::notShown, "not shown",
     [](P) { return std::string(); }, [](P) -> Number { return std::nullopt; }},
    {Shown::cp1252, "Windows-1252, at most 24 bytes, up to a zero byte",
     nameText, [](P) -> Number { return std::nullopt; }},
};
// The description spells the number out and cannot follow the constant, so a new limit stops the
// build until the text is changed too.
static_assert(NameField::mostShown == 24, "the description above says 24");

constexpr WrittenRule writtenRules[] = {
    {Written::x,          "x",                     "makes",                   [](double x) { return x; }},
    {Written::zero,       "0",                     "makes",                   [](double) { return 0.0; }},
    {Written::half,       "x / 2 into each half",  "makes each half",         [](double x) { return x / 2; }},
    {Written::times20480, "x * 20480",             "times 20480 makes",       [](double x) { return x * 20480; }},
    {Written::times85000, "x * 85000",             "times 85000 makes, for the second Mach field,",
                                                                              [](double x) { return x * 85000; }},
    {Written::perThrust,  "x / 13.67188",          "divided by 13.67188 makes", [](double x) { return x / thrustScale; }},
    {Written::times512,   "x * 512",               "times 512 makes",         [](double x) { return x * 512; }},
    {Written::minus4096,  "x - 4096",              "less 4096 makes",         [](double x) { return x - 4096; }},
    {Written::padded,     "the name, then blanks up to nameEnd", "",          nullptr},
};
// clang-format on

template <typename Row, std::size_t n> constexpr bool inOrder(const Row (&rows)[n])
{
    for (std::size_t k = 0; k < n; ++k)
        if (static_cast<std::size_t>(rows[k].id) != k)
            return false;
    return true;
}
// inOrder alone would accept a table short of its last rows, hence the size check. It names the
// last enumerator, so one added after that has to take its place here.
static_assert(inOrder(shownRules) && std::size(shownRules) == static_cast<std::size_t>(Shown::cp1252) + 1);
static_assert(inOrder(writtenRules) && std::size(writtenRules) == static_cast<std::size_t>(Written::padded) + 1);

} // namespace

// The index is not checked, so id has to be a declared enumerator. The tables live as long as the
// program, so the reference may be kept.
const ShownRule& rule(Shown id) { return shownRules[static_cast<std::size_t>(id)]; }
const WrittenRule& rule(Written id) { return writtenRules[static_cast<std::size_t>(id)]; }

} // namespace aircraft
