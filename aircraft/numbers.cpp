#include "numbers.h"

#include "error.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace aircraft {
namespace {

bool isIgnored(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isExponentLetter(char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

// The text with the ignored characters taken out.
std::string withoutBlanks(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (!isIgnored(c))
            out += c;
    return out;
}

// The longest number at the start of s, in the form from_chars reads
// (exponent letter E); empty when there is none.
std::string numberAtStart(const std::string& s)
{
    std::size_t i = 0;
    std::string out;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        out += s[i++] == '-' ? "-" : "";
    std::size_t digits = 0;
    for (; i < s.size() && isDigit(s[i]); ++i, ++digits)
        out += s[i];
    if (i < s.size() && s[i] == '.') {
        out += s[i++];
        for (; i < s.size() && isDigit(s[i]); ++i, ++digits)
            out += s[i];
    }
    if (digits == 0)
        return {};
    if (i < s.size() && isExponentLetter(s[i])) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            exponent += s[j++];
        if (j < s.size() && isDigit(s[j])) {
            for (; j < s.size() && isDigit(s[j]); ++j)
                exponent += s[j];
            out += exponent;
        }
    }
    return out;
}

// from_chars reports both overflow and underflow as out of range; a number
// whose leading digit stands at a non-negative power of ten cannot underflow.
bool isTooLarge(const std::string& number)
{
    auto e = number.find('e');
    std::string mantissa = number.substr(0, e);
    long long power = 0;
    if (e != std::string::npos) {
        std::string exp = number.substr(e + 1);
        // An exponent too long to hold is far beyond either end of the range.
        auto [ptr, ec] = std::from_chars(exp.data() + (exp[0] == '+' ? 1 : 0), exp.data() + exp.size(), power);
        if (ec != std::errc())
            return exp[0] != '-';
    }
    auto point = mantissa.find('.');
    auto first = mantissa.find_first_of("123456789");
    if (first == std::string::npos)
        return false;
    long long intDigits = static_cast<long long>(point == std::string::npos ? mantissa.size() : point);
    long long lead = static_cast<long long>(first) < intDigits ? intDigits - static_cast<long long>(first) - 1
                                                               : intDigits - static_cast<long long>(first);
    return power >= -lead; // power + lead could overflow
}

template <typename Real> std::string realText(Real v, int precision)
{
    if (v == 0)
        return " 0";
    // The sign's room first, then the digits.
    char buf[64];
    buf[0] = std::signbit(v) ? '-' : ' ';
    char* const end = std::to_chars(buf + 1, buf + sizeof buf, std::fabs(v), std::chars_format::general, precision).ptr;
    std::replace(buf + 1, end, 'e', 'E');
    // No zero before the point: the sign moves onto it.
    char* start = buf;
    if (buf[1] == '0' && buf[2] == '.')
        *++start = buf[0];
    return std::string(start, end);
}

} // namespace

double parseEntry(std::string_view text)
{
    std::string number = numberAtStart(withoutBlanks(text));
    if (number.empty())
        return 0;
    double value = 0;
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec == std::errc::result_out_of_range) {
        if (isTooLarge(number))
            throw AircraftError("The number is beyond the range of real numbers (about 1.8E+308)");
        return number[0] == '-' ? -0.0 : 0.0;
    }
    return value;
}

bool readsWhole(std::string_view text)
{
    const std::string s = withoutBlanks(text);
    // numberAtStart gives one character for each it reads, but a leading plus.
    const std::string number = numberAtStart(s);
    return !number.empty() && number.size() + (s[0] == '+' ? 1 : 0) == s.size();
}

double roundHalfEven(double x)
{
    double down = std::floor(x);
    double rest = x - down;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(down, 2.0) != 0))
        return down + 1;
    return down;
}

std::string ValueText(std::int64_t v)
{
    // A blank where a minus would stand.
    char buf[24] = {' '};
    char* const end = std::to_chars(buf + 1, buf + sizeof buf, v).ptr;
    return std::string(v < 0 ? buf + 1 : buf, end);
}

std::string ValueText(double v) { return realText(v, 15); }
std::string ValueText(float v) { return realText(v, 7); }

} // namespace aircraft
