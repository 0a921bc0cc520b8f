#include "text.h"

#include "shown_file_name.h"
#include "utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ostream>

namespace cli {
namespace {

using aircraft::appendUtf8;
using aircraft::nextCodePoint;
constexpr char32_t replacement = aircraft::replacementCharacter;

// Characters that break a line or act without showing themselves: the
// rule the lists and messages of the editor escape by.
bool isUnsafe(char32_t c) { return aircraft::isEscapedInFileNames(c); }

// Printable ASCII, which every form prints as it is but for `special`.
bool isPlain(char c, std::string_view special)
{
    if (c < 0x20 || c >= 0x7F)
        return false;
    for (char s : special)
        if (c == s)
            return false;
    return true;
}

// Every character of the text into `out`: printable ASCII but `special` as
// it is (each run of it at once), the rest by `put`, malformed bytes as
// U+FFFD.
template <typename Put> void each(std::string& out, std::string_view text, std::string_view special, Put put)
{
    for (std::size_t i = 0; i < text.size();) {
        std::size_t plain = i;
        while (plain < text.size() && isPlain(text[plain], special))
            ++plain;
        out.append(text, i, plain - i);
        i = plain;
        if (i < text.size())
            put(out, nextCodePoint(text, i));
    }
}

void putJson(std::string& out, char32_t c)
{
    switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
    }
    if (isUnsafe(c)) {
        char escaped[16];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
        out += escaped;
    } else {
        appendUtf8(out, c);
    }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number as a spreadsheet reads one: a sign, digits with at most
// one point, an exponent; nothing before or after.
bool isNumber(std::string_view s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t digits = 0;
    for (; i < s.size() && isDigit(s[i]); ++i)
        ++digits;
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && isDigit(s[i]); ++i)
            ++digits;
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (i == s.size() || !isDigit(s[i]))
            return false;
        while (i < s.size() && isDigit(s[i]))
            ++i;
    }
    return i == s.size();
}

bool runsAsFormula(std::string_view text)
{
    constexpr std::string_view starts = "=+-@\t\r";
    return !text.empty() && std::find(starts.begin(), starts.end(), text[0]) != starts.end() && !isNumber(text);
}

} // namespace

std::string plainText(std::string_view text)
{
    if (std::all_of(text.begin(), text.end(), [](char c) { return isPlain(c, {}); }))
        return std::string(text);
    std::string out;
    each(out, text, {}, [](std::string& to, char32_t c) { appendUtf8(to, isUnsafe(c) ? replacement : c); });
    return out;
}

void appendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    each(out, text, "\"\\", putJson);
    out += '"';
}

std::string jsonString(std::string_view text)
{
    std::string out;
    appendJsonString(out, text);
    return out;
}

void appendCsvField(std::string& out, std::string_view text)
{
    // Plain loops here: find_first_of and find call the library once a character.
    const bool quoted = std::any_of(text.begin(), text.end(), [](char c) { return c == ',' || c == '"'; });
    if (quoted)
        out += '"';
    if (runsAsFormula(text))
        out += '\'';
    each(out, text, "\"", [](std::string& to, char32_t c) {
        if (c == '"')
            to += "\"\"";
        else
            appendUtf8(to, isUnsafe(c) ? replacement : c);
    });
    if (quoted)
        out += '"';
}

std::size_t characters(std::string_view utf8)
{
    std::size_t n = 0;
    for (char c : utf8)
        n += (static_cast<std::uint8_t>(c) & 0xC0) != 0x80;
    return n;
}

void tell(std::ostream& err, std::string_view message) { err << "vantorel4-cli: " << plainText(message) << "\n"; }

void tellNotices(std::ostream& err, std::string_view name, const std::vector<std::string>& notices)
{
    for (const std::string& notice : notices)
        tell(err, std::string(name) + ": " + notice);
}

} // namespace cli
