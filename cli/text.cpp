#include "text.h"

#include "shown_file_name.h"
#include "utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <ostream>

namespace cli {
namespace {

using aircraft::nextCodePoint;
using aircraft::utf8Bytes;
constexpr char32_t replacement = aircraft::replacementCharacter;

// Characters that break a line or act without showing themselves: the
// rule the lists and messages of the editor escape by.
bool isUnsafe(char32_t c) { return aircraft::isEscapedInFileNames(c); }

// The bytes a form prints as they are: printable ASCII but its `special`
// characters. A table, since every byte of every text is looked up.
class PlainBytes {
public:
    constexpr explicit PlainBytes(std::string_view special)
    {
        for (int c = 0x20; c < 0x7F; ++c)
            plain_[static_cast<std::size_t>(c)] = special.find(static_cast<char>(c)) == std::string_view::npos;
    }
    constexpr bool operator()(char c) const { return plain_[static_cast<std::uint8_t>(c)]; }

private:
    std::array<bool, 256> plain_{};
};

constexpr PlainBytes plainInText(""), plainInJson("\"\\"), plainInCsv("\"");
// Those of a CSV field that needs no quotes.
constexpr PlainBytes unquotedInCsv("\",");

// Every character of the text into `out`: the plain bytes as they are
// (each run of them at once), the rest by `put`, malformed bytes as U+FFFD.
template <typename Put> void each(OutputText& out, std::string_view text, const PlainBytes& isPlain, Put put)
{
    for (std::size_t i = 0; i < text.size();) {
        std::size_t plain = i;
        while (plain < text.size() && isPlain(text[plain]))
            ++plain;
        out.append(text.substr(i, plain - i));
        i = plain;
        if (i < text.size())
            put(out, nextCodePoint(text, i));
    }
}

void putJson(OutputText& out, char32_t c)
{
    switch (c) {
    case '"': out.append("\\\""); return;
    case '\\': out.append("\\\\"); return;
    case '\n': out.append("\\n"); return;
    case '\r': out.append("\\r"); return;
    case '\t': out.append("\\t"); return;
    default: break;
    }
    if (isUnsafe(c)) {
        char escaped[16];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
        out.append(escaped);
    } else {
        out.append(utf8Bytes(c).view());
    }
}

// A character as plain text gives it.
void putPlain(OutputText& out, char32_t c) { out.append(utf8Bytes(isUnsafe(c) ? replacement : c).view()); }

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

// The bytes a spreadsheet may take a formula to start with.
constexpr auto formulaStarts = [] {
    std::array<bool, 256> starts{};
    for (const char c : std::string_view("=+-@\t\r"))
        starts[static_cast<std::uint8_t>(c)] = true;
    return starts;
}();

bool runsAsFormula(std::string_view text)
{
    return !text.empty() && formulaStarts[static_cast<std::uint8_t>(text[0])] && !isNumber(text);
}

} // namespace

std::string plainText(std::string_view text)
{
    if (std::all_of(text.begin(), text.end(), [](char c) { return plainInText(c); }))
        return std::string(text);
    OutputText out;
    each(out, text, plainInText, putPlain);
    return std::string(out.view());
}

// Appended to, as "\"" + std::string(text) has GCC 12 at -O3 warn of a copy
// that overlaps itself, which it is not.
std::string quotedText(std::string_view text) { return std::string(1, '"').append(plainText(text)).append(1, '"'); }

void appendPlainText(OutputText& out, std::string_view text)
{
    // As a JSON string's: the plain bytes copied as they are scanned.
    char* end = out.room(text.size());
    std::size_t plain = 0;
    for (; plain < text.size() && plainInText(text[plain]); ++plain)
        *end++ = text[plain];
    out.keep(end);
    if (plain < text.size())
        each(out, text.substr(plain), plainInText, putPlain);
}

void appendJsonString(OutputText& out, std::string_view text)
{
    // Most texts, the numbers among them, are plain: copied as they are
    // scanned, into room made once for them and their quotes.
    char* const start = out.room(text.size() + 2);
    char* end = start;
    *end++ = '"';
    std::size_t plain = 0;
    for (; plain < text.size() && plainInJson(text[plain]); ++plain)
        *end++ = text[plain];
    out.keep(end);
    if (plain < text.size())
        each(out, text.substr(plain), plainInJson, putJson); // from a character's start: plain bytes are ASCII
    out.push('"');
}

void appendCsvField(OutputText& out, std::string_view text)
{
    // Most fields, the numbers among them, are printed as they are: copied
    // as they are scanned, and kept if every byte was plain.
    if (!runsAsFormula(text)) {
        char* end = out.room(text.size());
        std::size_t plain = 0;
        for (; plain < text.size() && unquotedInCsv(text[plain]); ++plain)
            *end++ = text[plain];
        if (plain == text.size()) {
            out.keep(end);
            return;
        }
    }
    // Plain loops here: find_first_of and find call the library once a character.
    const bool quoted = std::any_of(text.begin(), text.end(), [](char c) { return c == ',' || c == '"'; });
    if (quoted)
        out.push('"');
    if (runsAsFormula(text))
        out.push('\'');
    each(out, text, plainInCsv, [](OutputText& to, char32_t c) {
        if (c == '"')
            to.append("\"\"");
        else
            putPlain(to, c);
    });
    if (quoted)
        out.push('"');
}

void tell(std::ostream& err, std::string_view message) { err << "vantorel4-cli: " << plainText(message) << "\n"; }

void tellNotices(std::ostream& err, std::string_view name, const std::vector<std::string>& notices)
{
    for (const std::string& notice : notices)
        tell(err, std::string(name) + ": " + notice);
}

} // namespace cli
