/*
 * Turns a typed aircraft name into the bytes that fill its field, and field bytes back into text
 * for a display. planName composes the text, refuses what unstorableCharacters reports, converts
 * the rest to Windows-1252 and pads it; the result is a patch, and nothing is written here.
 * Reading goes the other way, from bytes cut at the first zero through fromCp1252.
 */
#include "name_field.h"

#include "cp1252.h"
#include "error.h"
#include "utf8.h"

#include <algorithm>
#include <cstdio>

namespace aircraft {

namespace {

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// A character as a message names it: itself in quotes, unless it is a
// control character, and its code point.
std::string described(char32_t c)
{
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    if (isControl(c))
        return "the control character " + std::string(code);
    std::string shown;
    appendUtf8(shown, c);
    return "\"" + shown + "\" (" + code + ")";
}

} // namespace

std::vector<char32_t> unstorableCharacters(std::string_view utf8)
{
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < utf8.size();) {
        // nextCodePoint moves i past what it read, which is why the loop header has no step.
        const char32_t c = nextCodePoint(utf8, i);
        if ((isControl(c) || !hasCp1252Byte(c)) && std::find(out.begin(), out.end(), c) == out.end())
            out.push_back(c);
    }
    return out;
}

std::string shownAircraftName(std::span<const std::uint8_t> bytes)
{
    auto zero = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return fromCp1252(std::string(bytes.begin(), zero));
}

std::string_view withoutPadding(std::string_view name)
{
    // The length is given because the literal would otherwise end at its zero byte. A name of
    // padding alone has no last character to find and comes out empty.
    const std::size_t end = name.find_last_not_of(std::string_view(" \0", 2));
    return name.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

Patch planName(const AircraftFile& file, const NameField& field, std::string_view typed)
{
    // Composed first, so that an accent typed as a letter and a mark is one
    // character, as the file holds it.
    const std::string utf8 = composedForCp1252(typed);
    if (field.nameEnd == 0)
        throw AircraftError("No name field was found in \"" + file.name() + "\", so the name was not written");
    if (const auto refused = unstorableCharacters(utf8); !refused.empty()) {
        std::string named;
        for (std::size_t i = 0; i < refused.size(); ++i)
            named += (i == 0 ? "" : i + 1 == refused.size() ? " or " : ", ") + described(refused[i]);
        throw AircraftError(
            "A name cannot hold " + named
            + ": the file keeps names in Windows-1252, without control characters, so the name was not written");
    }
    std::string bytes = toCp1252(utf8);
    // A nameEnd below 8 makes the capacity negative, which the cast alone would turn into a huge
    // size. A nameEnd of 20 gives 12 bytes, positions 9 to 20.
    auto capacity = static_cast<std::size_t>(std::max<std::int64_t>(field.capacity(), 0));
    if (bytes.size() > capacity) {
        throw AircraftError("\"" + utf8 + "\" has " + std::to_string(bytes.size()) + " characters but only "
                            + std::to_string(capacity) + " fit, so the name was not written");
    }
    // Filling the field to its end wipes the tail of a longer earlier name.
    bytes.resize(capacity, ' ');
    return {NameField::start, {bytes.begin(), bytes.end()}};
}

} // namespace aircraft
