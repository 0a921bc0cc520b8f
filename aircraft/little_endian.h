#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace aircraft {

// The files store two's complement integers of 2 or 4 bytes, low byte first.
[[nodiscard]] constexpr std::int32_t readLittleEndian(std::span<const std::uint8_t> bytes)
{
    std::uint32_t u = 0;
    for (std::size_t i = bytes.size(); i-- > 0;)
        u = (u << 8) | bytes[i];
    return bytes.size() == 2 ? static_cast<std::int16_t>(u) : static_cast<std::int32_t>(u);
}

// Stores the low bytes of v into `out`, low byte first.
constexpr void putLittleEndian(std::span<std::uint8_t> out, std::int64_t v)
{
    auto u = static_cast<std::uint64_t>(v);
    for (std::uint8_t& b : out) {
        b = static_cast<std::uint8_t>(u);
        u >>= 8;
    }
}

} // namespace aircraft
