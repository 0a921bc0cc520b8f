#include "rules.h"

#include "numbers.h"

#include <iterator>

namespace aircraft {
namespace {

using P = const StoredPlaces&;
using Number = std::optional<double>;

std::string gearWord(std::int64_t v)
{
    for (const GearType& g : gearTypes)
        if (v == g.stored)
            return std::string(g.word);
    return "";
}

float per512(std::int64_t v) { return static_cast<float>(v) / 512.0f; }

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
};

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
};
// clang-format on

template <typename Row, std::size_t n> constexpr bool inOrder(const Row (&rows)[n])
{
    for (std::size_t k = 0; k < n; ++k)
        if (static_cast<std::size_t>(rows[k].id) != k)
            return false;
    return true;
}
static_assert(inOrder(shownRules) && std::size(shownRules) == static_cast<std::size_t>(Shown::notShown) + 1);
static_assert(inOrder(writtenRules) && std::size(writtenRules) == static_cast<std::size_t>(Written::minus4096) + 1);

} // namespace

const ShownRule& rule(Shown id) { return shownRules[static_cast<std::size_t>(id)]; }
const WrittenRule& rule(Written id) { return writtenRules[static_cast<std::size_t>(id)]; }

} // namespace aircraft
