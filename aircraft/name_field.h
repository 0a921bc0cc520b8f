#pragma once

#include "aircraft_file.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace aircraft {

// The aircraft's display name: bytes 9 to nameEnd.
struct NameField {
    static constexpr Position start = 9;
    static constexpr std::size_t mostShown = 24; // a display shows at most this many of its bytes
    Position nameEnd = 0; // 0: no name terminator was found
    [[nodiscard]] std::int64_t capacity() const { return nameEnd - (start - 1); }
};

// The characters of a name (UTF-8) a name field cannot hold, each once, in
// order: those Windows-1252 has no byte for (a malformed sequence among
// them), and control characters.
[[nodiscard]] std::vector<char32_t> unstorableCharacters(std::string_view utf8);

// The aircraft's shown name (UTF-8) from the field's shown bytes: cut at the
// first zero.
[[nodiscard]] std::string shownAircraftName(std::span<const std::uint8_t> bytes);
// A name as a value, without what pads it to its field: the spaces a write
// leaves, or the zero bytes of a file as shipped.
[[nodiscard]] std::string_view withoutPadding(std::string_view name);
// The name (UTF-8, stored as Windows-1252) from position 9, padded with
// spaces up to nameEnd, composed first (composedForCp1252). Refused when no
// name field was found, the name holds a character the field cannot hold, or
// it is longer than the capacity.
[[nodiscard]] Patch planName(const AircraftFile& file, const NameField& field, std::string_view typed);

} // namespace aircraft
