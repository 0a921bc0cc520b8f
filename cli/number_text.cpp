/*
 * Formats the integers and numbers that the header's inline code does not.
 */
#include "number_text.h"

#include <charconv>
#include <cmath>

namespace cli {

char* writeLargeInteger(char* at, std::int64_t v) { return std::to_chars(at, at + longestInteger, v).ptr; }

void appendNumber(OutputText& out, double v)
{
    // Whole numbers, most values, the quick way.
    if (v == std::trunc(v) && std::fabs(v) < 1e15) {
        // Below 1e15 a whole value fits int64_t, so the cast is exact: 2.0 gives 2.
        appendInteger(out, static_cast<std::int64_t>(v));
        return;
    }
    char buf[64];
    // At 15 digits the sum 0.1 + 0.2 gives 0.3.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    out.append({buf, end});
}

std::string integers(std::span<const std::int64_t> values, std::string_view between)
{
    OutputText out;
    appendIntegers(out, values, between);
    return std::string(out.view());
}

} // namespace cli
