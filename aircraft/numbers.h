#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace aircraft {

// Reads a decimal number from the start of the text: blanks, tabs and line
// feeds are ignored anywhere; reading stops at the first character that does
// not fit; no number at the start reads as 0. E or D starts an exponent.
// A number beyond the double range throws AircraftError.
double parseEntry(std::string_view text);
// Whether parseEntry reads all of the text as its number: there is one,
// and nothing but ignored blanks stands after it.
bool readsWhole(std::string_view text);

// Nearest integer; exactly halfway goes to the even one. Returned as a real
// so that values far outside any field stay representable for the message.
double roundHalfEven(double x);

// Display text: a leading blank for 0 and positive values, "-" for negative;
// reals to 15 (double) or 7 (single) significant digits, no trailing zeros,
// no zero before the point, exponent form (" 1.5E+15") when the decimal
// exponent is below -4 or not below the digit count.
std::string ValueText(std::int64_t v);
template <std::integral Int> std::string ValueText(Int v) { return ValueText(static_cast<std::int64_t>(v)); }
std::string ValueText(double v);
std::string ValueText(float v);

} // namespace aircraft
