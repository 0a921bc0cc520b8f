#pragma once

// What identifies the bytes of an aircraft file: its length and a SHA-256 of
// its first bytes, the whole of any aircraft file (every landmark and field
// lies within them). A history proves with it that the file at a name is the
// one its changes left before it writes there.

#include "aircraft_file.h"
#include "sha256.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace aircraft {

inline constexpr std::size_t fingerprintBytes = std::size_t{1} << 16;

struct Fingerprint {
    std::int64_t size = 0;
    Sha256 hash{};
    bool operator==(const Fingerprint&) const = default;
};

// The file as it is now. Throws AircraftError when it cannot be read.
[[nodiscard]] Fingerprint fingerprintOf(const AircraftFile& file);

enum class Side { before, after };
// The file as it would be with every place holding its bytes of that side.
[[nodiscard]] Fingerprint fingerprintWith(const AircraftFile& file, std::span<const Place> places, Side side);

} // namespace aircraft
