#include "text.h"

#include "utf8.h"

#include <cstdint>
#include <cstdio>
#include <ostream>

namespace cli {
namespace {

using aircraft::appendUtf8;
using aircraft::nextCodePoint;
constexpr char32_t replacement = aircraft::replacementCharacter;

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Every character of the text, malformed bytes as U+FFFD, each put into
// `out` by `put`.
template <typename Put> std::string each(std::string_view text, Put put)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();)
        put(out, nextCodePoint(text, i));
    return out;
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
    if (isControl(c)) {
        char escaped[16];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
        out += escaped;
    } else {
        appendUtf8(out, c);
    }
}

} // namespace

std::string validUtf8(std::string_view text) { return each(text, appendUtf8); }

std::string plainText(std::string_view text)
{
    return each(text, [](std::string& out, char32_t c) { appendUtf8(out, isControl(c) ? replacement : c); });
}

std::string jsonString(std::string_view text) { return "\"" + each(text, putJson) + "\""; }

std::string csvField(std::string_view text)
{
    std::string valid = validUtf8(text);
    if (valid.find_first_of(",\"\r\n") == std::string::npos)
        return valid;
    std::string out = "\"";
    for (char c : valid) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

std::size_t characters(std::string_view utf8)
{
    std::size_t n = 0;
    for (char c : utf8)
        n += (static_cast<std::uint8_t>(c) & 0xC0) != 0x80;
    return n;
}

void tell(std::ostream& err, std::string_view message) { err << "vantorel4-cli: " << plainText(message) << "\n"; }

} // namespace cli
