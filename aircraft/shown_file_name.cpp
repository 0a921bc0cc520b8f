#include "shown_file_name.h"

#include "utf8.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace aircraft {

bool isEscapedInFileNames(char32_t c)
{
    // Besides the control characters, those that break a line or change the
    // order text is shown in without showing themselves.
    constexpr char32_t invisibleLayout[] = {
        0x061C, // Arabic letter mark
        0x200E, 0x200F, // left-to-right and right-to-left marks
        0x2028, 0x2029, // line and paragraph separators
        0x202A, 0x202B, 0x202C, 0x202D, 0x202E, // embeddings, pop, overrides
        0x2066, 0x2067, 0x2068, 0x2069, // isolates
        0xFEFF, // zero width no-break space, a byte order mark
    };
    return c < 0x20 || (c >= 0x7F && c <= 0x9F)
           || std::find(std::begin(invisibleLayout), std::end(invisibleLayout), c) != std::end(invisibleLayout);
}

std::string shownFileName(std::string_view bytes)
{
    std::string shown;
    shown.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const char32_t c = nextCodePoint(bytes, i);
        if (!isEscapedInFileNames(c)) {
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

std::string quotedFileName(std::string_view bytes)
{
    // Appended in turn: GCC 12 takes "\"" + shownFileName(bytes) for an
    // overlapping copy and warns (-Wrestrict), wrongly.
    std::string quoted = "\"";
    quoted += shownFileName(bytes);
    quoted += '"';
    return quoted;
}

} // namespace aircraft
