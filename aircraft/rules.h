#pragma once

// The rules by which a field's stored value is shown, and by which the
// number typed for it is stored: each one row, read by the pages, every
// command of vantorel4-cli and the tests alike.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace aircraft {

// How a stored value is shown.
enum class Shown {
    value, // the value
    sumOfHalves, // the two halves added as a 32-bit integer
    per20480, // value / 20480, double
    timesThrust, // value * thrustScale, double
    per512Single, // value / 512, single
    colour, // value + 4096
    colourOrBlank, // value + 4096, a stored 0 shown as " "
    gear, // a gear type's word, else nothing
    notShown,
    cp1252, // a text's first bytes, up to a zero byte, as Windows-1252
};

// How the number x read from the entry becomes the stored value; a text is
// written from the text itself.
enum class Written { x, zero, half, times20480, times85000, perThrust, times512, minus4096, padded };

inline constexpr double thrustScale = 13.67188;

// A field's places as stored, each as a number: a number's one or two, a
// text's bytes.
using StoredPlaces = std::span<const std::int64_t>;

struct ShownRule {
    Shown id;
    std::string_view description; // as `vantorel4-cli fields` lists it
    std::string (*text)(StoredPlaces stored); // what a display shows
    // The value in the units a user types; none where the display shows no
    // number (the gear, a blank colour slot, a row no page shows, a text).
    std::optional<double> (*typed)(StoredPlaces stored);
};

struct WrittenRule {
    Written id;
    std::string_view description; // as `vantorel4-cli fields` lists it
    std::string_view makes; // how a refusal tells what x became, before the result
    double (*stored)(double x); // before rounding; none for a text (see planName)
};

[[nodiscard]] const ShownRule& rule(Shown id);
[[nodiscard]] const WrittenRule& rule(Written id);

// The gear's two types: the word its display shows (and `set` takes) and the
// value the page's button writes.
struct GearType {
    std::string_view word;
    std::int16_t stored;
};
inline constexpr GearType fixedGear{"FIX", 0};
inline constexpr GearType retractableGear{"RET", 256};
inline constexpr std::array gearTypes{fixedGear, retractableGear};

} // namespace aircraft
