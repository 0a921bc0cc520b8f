/*
 * Decodes a file name one code point at a time and rebuilds it as UTF-8, replacing characters that
 * would disturb a line with visible escapes.
 */
#include "shown_name.h"

#include "utf8.h"

#include <cstdio>

namespace aircraft {

bool isEscapedInNames(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

std::string shownName(std::string_view bytes)
{
    std::string shown;
    shown.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const char32_t c = nextCodePoint(bytes, i);
        if (!isEscapedInNames(c)) {
            appendUtf8(shown, c);
            continue;
        }
        switch (c) {
        case '\n': shown += "\\n"; break;
        case '\t': shown += "\\t"; break;
        case '\r': shown += "\\r"; break;
        default: {
            char escape[8];
            std::snprintf(escape, sizeof escape, c < 0x80 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(c));
            shown += escape;
        }
        }
    }
    return shown;
}

} // namespace aircraft
