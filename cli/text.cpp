#include "text.h"

#include <cstdint>
#include <cstdio>
#include <ostream>

namespace cli {
namespace {

constexpr char32_t replacement = 0xFFFD;

// Decodes the well-formed sequence at s[i] and steps over it; a byte that
// starts none is stepped over alone and yields U+FFFD.
char32_t next(std::string_view s, std::size_t& i)
{
    auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    const std::uint8_t lead = byte(i);
    const int more = lead < 0x80 ? 0 : lead < 0xC2 ? -1 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF5 ? 3 : -1;
    if (more < 0 || s.size() - i <= static_cast<std::size_t>(more)) {
        ++i;
        return replacement;
    }
    char32_t c = more == 0 ? lead : lead & (0x3F >> more);
    for (int k = 1; k <= more; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return replacement;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and code points past Unicode's end
    // are malformed too.
    constexpr char32_t shortest[] = {0, 0x80, 0x800, 0x10000};
    if (c < shortest[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return replacement;
    }
    i += static_cast<std::size_t>(more) + 1;
    return c;
}

void append(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Every character of the text, malformed bytes as U+FFFD, each put into
// `out` by `put`.
template <typename Put> std::string each(std::string_view text, Put put)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();)
        put(out, next(text, i));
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
        append(out, c);
    }
}

} // namespace

std::string validUtf8(std::string_view text) { return each(text, append); }

std::string plainText(std::string_view text)
{
    return each(text, [](std::string& out, char32_t c) { append(out, isControl(c) ? replacement : c); });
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
