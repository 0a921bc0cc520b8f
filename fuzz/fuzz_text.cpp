// Any bytes as outside text (a file name, a name read from a file) in each
// form vantorel4-cli and the core print it:
// - plainText: valid UTF-8 with no control (C0, DEL, C1), bidirectional
//   control, line or paragraph separator; every other character kept in
//   order, each of those and each malformed sequence a U+FFFD;
// - appendJsonString: one valid JSON string literal with no such character
//   unescaped, which decodes to the text itself (the malformed sequences as
//   U+FFFD);
// - appendCsvField: one CSV field that reads back as plainText's text,
//   after an apostrophe when it would run as a formula, so that it never
//   starts with =, +, -, @, a tab or a carriage return unless it is a number;
//   quoted exactly when it holds a comma or a quote;
// - shownFileName: valid UTF-8, no such character raw, each of them a
//   visible escape (\n, \x1B, \u202E) and every other character as it is;
// - characters: the number of code points of each valid result.
// The reading of UTF-8, JSON and CSV here is written apart from the code
// under test, from the formats themselves.

#include "fuzz_support.h"
#include "shown_file_name.h"
#include "text.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char32_t replacement = 0xFFFD;

// What no form may print raw: the controls, the marks, embeddings,
// overrides and isolates of text direction, the line and paragraph
// separators, and the byte order mark, which shows nothing either.
bool isHidden(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F
           || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

struct Decoded {
    char32_t c;
    std::size_t length;
};

// The well-formed character at s[i], by Unicode's table of well-formed
// byte sequences; nothing when none starts there.
std::optional<Decoded> wellFormedAt(std::string_view s, std::size_t i)
{
    auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    const std::uint8_t lead = byte(i);
    if (lead < 0x80)
        return Decoded{lead, 1};
    struct Row {
        std::uint8_t firstLead, lastLead, secondLow, secondHigh;
        std::size_t length;
    };
    constexpr Row rows[] = {
        {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
        {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
        {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
    };
    for (const Row& r : rows) {
        if (lead < r.firstLead || lead > r.lastLead)
            continue;
        if (i + r.length > s.size() || byte(i + 1) < r.secondLow || byte(i + 1) > r.secondHigh)
            return std::nullopt;
        char32_t c = lead & (0xFF >> (r.length + 1));
        for (std::size_t k = 1; k < r.length; ++k) {
            if (k > 1 && (byte(i + k) & 0xC0) != 0x80)
                return std::nullopt;
            c = (c << 6) | (byte(i + k) & 0x3F);
        }
        return Decoded{c, r.length};
    }
    return std::nullopt;
}

// The code points of valid UTF-8; nothing for any other bytes.
std::optional<std::u32string> codePoints(std::string_view s)
{
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        auto d = wellFormedAt(s, i);
        if (!d)
            return std::nullopt;
        out += d->c;
        i += d->length;
    }
    return out;
}

// What a result holds for the text, piece by piece: a character as it is, a
// visible escape of one, or a run of U+FFFD (for a malformed sequence, of
// which a run of bad bytes may hold one or several, or for a character
// replaced).
struct Piece {
    enum Kind { literal, escape, replacements } kind;
    char32_t c = 0;
    std::size_t fewest = 0, most = 0;
};

enum class Form { plain, json, shown };

std::vector<Piece> expectedPieces(std::string_view text, Form form)
{
    std::vector<Piece> pieces;
    auto replaced = [&](std::size_t fewest, std::size_t most) {
        if (pieces.empty() || pieces.back().kind != Piece::replacements)
            pieces.push_back({Piece::replacements});
        pieces.back().fewest += fewest;
        pieces.back().most += most;
    };
    bool inBadBytes = false;
    for (std::size_t i = 0; i < text.size();) {
        auto d = wellFormedAt(text, i);
        if (!d) {
            replaced(inBadBytes ? 0 : 1, 1);
            inBadBytes = true;
            ++i;
            continue;
        }
        inBadBytes = false;
        i += d->length;
        if (d->c == replacement || (form == Form::plain && isHidden(d->c)))
            replaced(1, 1);
        else if (form == Form::shown && isHidden(d->c))
            pieces.push_back({Piece::escape, d->c});
        else
            pieces.push_back({Piece::literal, d->c});
    }
    return pieces;
}

std::optional<unsigned> hexDigits(std::u32string_view s, std::size_t at, std::size_t count)
{
    if (at + count > s.size())
        return std::nullopt;
    unsigned v = 0;
    for (std::size_t k = at; k < at + count; ++k) {
        const char32_t h = s[k];
        const int digit = h >= '0' && h <= '9'   ? int(h - '0')
                          : h >= 'A' && h <= 'F' ? int(h - 'A' + 10)
                          : h >= 'a' && h <= 'f' ? int(h - 'a' + 10)
                                                 : -1;
        if (digit < 0)
            return std::nullopt;
        v = v * 16 + static_cast<unsigned>(digit);
    }
    return v;
}

// The character a visible escape at s[at] stands for: \n, \t, \r, \xHH or
// \uHHHH.
std::optional<Decoded> escapeAt(std::u32string_view s, std::size_t at)
{
    if (at + 1 >= s.size() || s[at] != '\\')
        return std::nullopt;
    switch (s[at + 1]) {
    case 'n': return Decoded{'\n', 2};
    case 't': return Decoded{'\t', 2};
    case 'r': return Decoded{'\r', 2};
    case 'x':
        if (auto v = hexDigits(s, at + 2, 2))
            return Decoded{*v, 4};
        return std::nullopt;
    case 'u':
        if (auto v = hexDigits(s, at + 2, 4))
            return Decoded{*v, 6};
        return std::nullopt;
    default: return std::nullopt;
    }
}

bool matches(const std::vector<Piece>& pieces, std::u32string_view out)
{
    std::size_t at = 0;
    for (const Piece& p : pieces) {
        switch (p.kind) {
        case Piece::literal:
            if (at == out.size() || out[at] != p.c)
                return false;
            ++at;
            break;
        case Piece::escape: {
            auto e = escapeAt(out, at);
            if (!e || e->c != p.c)
                return false;
            at += e->length;
            break;
        }
        case Piece::replacements: {
            std::size_t n = 0;
            while (at < out.size() && out[at] == replacement && n < p.most)
                ++at, ++n;
            if (n < p.fewest)
                return false;
            break;
        }
        }
    }
    return at == out.size();
}

bool holdsHidden(std::u32string_view s)
{
    for (char32_t c : s)
        if (isHidden(c))
            return true;
    return false;
}

// The value of a JSON string literal (RFC 8259) that makes up the whole of
// s; nothing when it is not one, or when it holds a hidden character raw.
std::optional<std::u32string> jsonValue(std::u32string_view s)
{
    if (s.size() < 2 || s.front() != '"')
        return std::nullopt;
    std::u32string value;
    for (std::size_t at = 1; at < s.size();) {
        const char32_t c = s[at];
        if (c == '"')
            return at + 1 == s.size() ? std::optional(value) : std::nullopt;
        if (c != '\\') {
            if (isHidden(c))
                return std::nullopt;
            value += c;
            ++at;
            continue;
        }
        if (at + 1 == s.size())
            return std::nullopt;
        constexpr std::u32string_view shortForms = U"\"\\/bfnrt", meanings = U"\"\\/\b\f\n\r\t";
        if (auto k = shortForms.find(s[at + 1]); k != std::u32string_view::npos) {
            value += meanings[k];
            at += 2;
            continue;
        }
        auto unit = s[at + 1] == 'u' ? hexDigits(s, at + 2, 4) : std::nullopt;
        if (!unit || (*unit >= 0xDC00 && *unit <= 0xDFFF))
            return std::nullopt;
        at += 6;
        if (*unit >= 0xD800 && *unit <= 0xDBFF) {
            auto low = at + 1 < s.size() && s[at] == '\\' && s[at + 1] == 'u' ? hexDigits(s, at + 2, 4) : std::nullopt;
            if (!low || *low < 0xDC00 || *low > 0xDFFF)
                return std::nullopt;
            value += 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
            at += 6;
        } else {
            value += *unit;
        }
    }
    return std::nullopt;
}

// The value of a CSV field (RFC 4180) that makes up the whole of s, and
// whether it was quoted; nothing when s is not one field.
struct CsvField {
    std::string value;
    bool quoted;
};
std::optional<CsvField> csvField(std::string_view s)
{
    if (s.empty() || s.front() != '"') {
        if (s.find_first_of(",\"\r\n") != std::string_view::npos)
            return std::nullopt;
        return CsvField{std::string(s), false};
    }
    std::string value;
    for (std::size_t at = 1; at < s.size(); ++at) {
        if (s[at] != '"') {
            value += s[at];
        } else if (at + 1 < s.size() && s[at + 1] == '"') {
            value += '"';
            ++at;
        } else {
            return at + 1 == s.size() ? std::optional(CsvField{value, true}) : std::nullopt;
        }
    }
    return std::nullopt;
}

bool startsAsFormula(std::string_view s)
{
    return !s.empty() && std::string_view("=+-@\t\r").find(s[0]) != std::string_view::npos;
}

// A decimal number as a spreadsheet reads one, nothing before or after.
bool isNumber(const std::string& s)
{
    static const std::regex number(R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?)");
    return std::regex_match(s, number);
}

std::u32string validResult(std::string_view result)
{
    auto points = codePoints(result);
    FUZZ_CHECK(points.has_value());
    FUZZ_CHECK(cli::characters(result) == points->size());
    return *points;
}

std::string checkPlainText(std::string_view text)
{
    const std::string plain = cli::plainText(text);
    const std::u32string points = validResult(plain);
    FUZZ_CHECK(!holdsHidden(points));
    FUZZ_CHECK(matches(expectedPieces(text, Form::plain), points));
    return plain;
}

void checkJson(std::string_view text)
{
    // Appended after other text, as the forms append it.
    cli::OutputText appended;
    appended.append("{\"a\": ");
    cli::appendJsonString(appended, text);
    FUZZ_CHECK(appended.view().starts_with("{\"a\": "));
    const std::string json(appended.view().substr(6));
    auto value = jsonValue(validResult(json));
    FUZZ_CHECK(value.has_value());
    FUZZ_CHECK(matches(expectedPieces(text, Form::json), *value));
    if (auto points = codePoints(text))
        FUZZ_CHECK(*value == *points);
}

void checkCsv(std::string_view text, const std::string& plain)
{
    cli::OutputText row;
    row.append("a,");
    cli::appendCsvField(row, text);
    FUZZ_CHECK(row.view().starts_with("a,"));
    const std::string_view field = row.view().substr(2);
    validResult(field);
    auto read = csvField(field);
    FUZZ_CHECK(read.has_value());
    const bool formula = startsAsFormula(text) && !isNumber(std::string(text));
    FUZZ_CHECK(read->value == (formula ? "'" : "") + plain);
    FUZZ_CHECK(!startsAsFormula(read->value) || isNumber(read->value));
    FUZZ_CHECK(read->quoted == (read->value.find_first_of(",\"") != std::string::npos));
}

void checkShownFileName(std::string_view text)
{
    const std::string shown = aircraft::shownFileName(text);
    const std::u32string points = validResult(shown);
    FUZZ_CHECK(!holdsHidden(points));
    FUZZ_CHECK(matches(expectedPieces(text, Form::shown), points));
    FUZZ_CHECK(aircraft::quotedFileName(text) == "\"" + shown + "\"");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string plain = checkPlainText(text);
    checkJson(text);
    checkCsv(text, plain);
    checkShownFileName(text);
    return 0;
}
