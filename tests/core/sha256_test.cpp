// SHA-256 against digests from outside the program: the standard's examples,
// and bytes of a pattern at the lengths where the padding and the blocks
// meet, whole and fed in pieces. Which rounds run (the processor's SHA
// instructions or the portable ones) is the machine's; both must agree
// with these.

#include "sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string hex(const aircraft::Sha256& digest)
{
    std::string out;
    for (const std::uint8_t b : digest) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// The pattern the digests below were taken of: byte i is 7i + 3, modulo 256.
std::vector<std::uint8_t> pattern(std::size_t n)
{
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return out;
}

struct Known {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* digest;
};

void PrintTo(const Known& k, std::ostream* os) { *os << k.what; }

// clang-format off
const Known known[] = {
    {"empty", {}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", bytesOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"fips448Bits", bytesOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"fips896Bits", bytesOf("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu"),
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {"millionAs", std::vector<std::uint8_t>(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {"pattern55", pattern(55), "e7313d333c272e639f790978283f9eb392e843d0f29b7016828bb1daa4aac70b"},
    {"pattern56", pattern(56), "4324d65f3c103567f5589c710bc08f8523f929a9272e3af36fc968e52abc6c27"},
    {"pattern63", pattern(63), "81c80242132f230c3bd41b3e63bbcff16107339549214a99614ff26664625055"},
    {"pattern64", pattern(64), "39e3d7b6b5d075d37d053ad89b24b41bef4f3c29760c84447cab3f3be1882241"},
    {"pattern65", pattern(65), "aacca6ff74fdbb296d165a45cecfa04e5127bc008770fbbdd48006f2d2fae95e"},
    {"pattern119", pattern(119), "9ce7368e4daf32341631b492e80359dc9f594b48453cd0dd5bf0b19279cc177e"},
    {"pattern128", pattern(128), "d2742f1f4ac6bb7ca2b239ee18402ba8b3f9f8e652d2a72973c2b9ba11c08cf6"},
    {"patternOfAnAircraftFile", pattern(6144), "7bc58d059d63dc9a55d1532b76bfe331f9ca7e02859af671d5db16f0cd0ce42a"},
    {"patternOfAFingerprint", pattern(65536), "510b126e1d4ced49107fe4ab03ee54cb1c8e4caf6064e1dd29c48d4a3e74c38b"},
};
// clang-format on

class Sha256 : public testing::TestWithParam<Known> { };

TEST_P(Sha256, GivesTheKnownDigestWholeAndInPieces)
{
    const Known& k = GetParam();
    EXPECT_EQ(hex(aircraft::sha256(k.bytes)), k.digest);
    for (const std::size_t piece : {1U, 3U, 63U, 64U, 65U, 1000U}) {
        aircraft::Sha256Hasher h;
        for (std::size_t at = 0; at < k.bytes.size(); at += piece)
            h.add(std::span(k.bytes).subspan(at, std::min(piece, k.bytes.size() - at)));
        EXPECT_EQ(hex(h.finish()), k.digest) << "in pieces of " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(Known, Sha256, testing::ValuesIn(known),
                         [](const testing::TestParamInfo<Known>& k) { return std::string(k.param.what); });

} // namespace
