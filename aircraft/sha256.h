#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace aircraft {

using Sha256 = std::array<std::uint8_t, 32>;

// SHA-256 (FIPS 180-4), fed in pieces.
class Sha256Hasher {
public:
    Sha256Hasher();
    void add(std::span<const std::uint8_t> bytes);
    [[nodiscard]] Sha256 finish();

private:
    // The rounds of n whole blocks, by the processor's SHA instructions
    // where it has them.
    void blocks(const std::uint8_t* p, std::size_t n);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> pending_{};
    std::size_t held_ = 0;
    std::uint64_t length_ = 0;
};

[[nodiscard]] Sha256 sha256(std::span<const std::uint8_t> bytes);

} // namespace aircraft
