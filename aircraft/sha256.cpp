/*
 * Turns a message fed in pieces of whatever length into its 32-byte SHA-256 digest. Bytes gather
 * in a 64-byte buffer until a block is full, and whole blocks then go through the rounds that mix
 * them into eight state words. Those rounds run either in plain C++ or on the processor's SHA
 * instructions, chosen at run time, and both leave the same state. Padding goes in as ordinary
 * input, so a hasher gives one digest: nothing sets its state back afterwards.
 */
#include "sha256.h"

#include <algorithm>

// x86 processors may have instructions for SHA-256's rounds, which GCC and
// Clang reach through their intrinsics.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define VANTOREL4_SHA_EXTENSIONS
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace aircraft {
namespace {

constexpr std::array<std::uint32_t, 64> rounds = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must lie from 1 to 31: with 0 the left shift would be by 32, which is undefined for a 32-bit
// value.
constexpr std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// One block's rounds, as the standard gives them.
void compress(std::array<std::uint32_t, 8>& state, const std::uint8_t* p)
{
    std::array<std::uint32_t, 64> w{};
    for (std::size_t i = 0; i < 16; ++i)
        w[i] = std::uint32_t{p[4 * i]} << 24 | std::uint32_t{p[4 * i + 1]} << 16 | std::uint32_t{p[4 * i + 2]} << 8
               | std::uint32_t{p[4 * i + 3]};
    // Each further word mixes those 2, 7, 15 and 16 places back, so the words must be made in
    // rising order. Sums wrap modulo 2^32, as the algorithm wants.
    for (std::size_t i = 16; i < 64; ++i) {
        const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    auto [a, b, c, d, e, f, g, h] = state;
    for (std::size_t i = 0; i < 64; ++i) {
        const std::uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + rounds[i] + w[i];
        const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // Each letter takes its neighbour's old value, so the order runs from h up to a: e needs d
        // before d is overwritten.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    const std::array<std::uint32_t, 8> add = {a, b, c, d, e, f, g, h};
    for (std::size_t i = 0; i < 8; ++i)
        state[i] += add[i];
}

#ifdef VANTOREL4_SHA_EXTENSIONS

// Whether the processor has the SHA extensions, and the SSSE3 and SSE4.1
// instructions that go with them.
bool haveExtensions()
{
    // A static local, so the processor is asked once and later calls read the stored answer.
    static const bool have = [] {
        unsigned a = 0;
        unsigned b = 0;
        unsigned c = 0;
        unsigned d = 0;
        // Leaf 1: SSSE3 is ECX's bit 9, SSE4.1 its bit 19; leaf 7: SHA is EBX's bit 29.
        if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & (1U << 9)) == 0 || (c & (1U << 19)) == 0)
            return false;
        return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & (1U << 29)) != 0;
    }();
    return have;
}

// The same rounds of whole blocks by those extensions: four rounds' words at
// a time, the state held as its halves ABEF and CDGH.
__attribute__((target("sha,ssse3,sse4.1"))) void compressWithExtensions(std::array<std::uint32_t, 8>& state,
                                                                        const std::uint8_t* p, std::size_t blocks)
{
    // The words of each block are big endian.
    const __m128i bigEndian = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    const auto load = [](const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); };
    __m128i dcba = load(state.data());
    __m128i hgfe = load(state.data() + 4);
    // Names give the lanes from highest to lowest. Swapping neighbours makes CDAB and reversing
    // makes EFGH, from whose halves ABEF and CDGH are joined, the order the round instruction
    // takes.
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    for (; blocks > 0; --blocks, p += 64) {
        const __m128i abefWas = abef;
        const __m128i cdghWas = cdgh;
        __m128i w[4]; // the last sixteen words, four to a lane; no std::array, which drops the vector type's alignment
        for (std::size_t i = 0; i < 16; ++i) {
            __m128i& now = w[i % 4];
            if (i < 4) {
                now = _mm_shuffle_epi8(load(p + 16 * i), bigEndian);
            } else {
                // The four vectors form a ring: now still holds the words 16 to 13 back and last
                // the newest four. For i = 4, sevenBack is words 9 to 12, the ones seven before
                // words 16 to 19.
                const __m128i& last = w[(i + 3) % 4];
                const __m128i sevenBack = _mm_alignr_epi8(last, w[(i + 2) % 4], 4);
                now = _mm_sha256msg2_epu32(_mm_add_epi32(_mm_sha256msg1_epu32(now, w[(i + 1) % 4]), sevenBack), last);
            }
            __m128i words = _mm_add_epi32(now, load(rounds.data() + 4 * i));
            // Each call does two rounds with the two low words and returns the new ABEF; the old
            // ABEF serves as the new CDGH. So the variables swap roles, and after the second call
            // both are right again.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, words);
            words = _mm_shuffle_epi32(words, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, words);
        }
        abef = _mm_add_epi32(abef, abefWas);
        cdgh = _mm_add_epi32(cdgh, cdghWas);
    }
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    dcba = _mm_blend_epi16(feba, dchg, 0xF0);
    hgfe = _mm_alignr_epi8(dchg, feba, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state.data()), dcba);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state.data() + 4), hgfe);
}

#endif

} // namespace

Sha256Hasher::Sha256Hasher()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19}
{
}

void Sha256Hasher::blocks(const std::uint8_t* p, std::size_t n)
{
#ifdef VANTOREL4_SHA_EXTENSIONS
    if (haveExtensions()) {
        compressWithExtensions(state_, p, n);
        return;
    }
#endif
    for (; n > 0; --n, p += 64)
        compress(state_, p);
}

// Between calls held_ stays below 64. With 60 bytes held, 100 more first give 4 to complete that
// block, then one whole block straight from the input, and the last 32 are kept.
void Sha256Hasher::add(std::span<const std::uint8_t> bytes)
{
    length_ += bytes.size();
    std::size_t at = 0;
    if (held_ > 0) {
        const std::size_t n = std::min(bytes.size(), 64 - held_);
        std::copy_n(bytes.begin(), n, pending_.begin() + static_cast<std::ptrdiff_t>(held_));
        held_ += n;
        at = n;
        if (held_ < 64)
            return;
        blocks(pending_.data(), 1);
        held_ = 0;
    }
    const std::size_t whole = (bytes.size() - at) / 64;
    blocks(bytes.data() + at, whole);
    at += 64 * whole;
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(), pending_.begin());
    held_ = bytes.size() - at;
}

Sha256 Sha256Hasher::finish()
{
    // Taken before the padding, since add() counts those bytes in length_ too.
    const std::uint64_t bits = length_ * 8;
    const std::uint8_t one = 0x80;
    add({&one, 1});
    const std::uint8_t zero = 0;
    // Stops with 8 bytes free for the length. A 3-byte message gets 0x80 and 52 zeros; with 60
    // bytes held, the zeros first fill that block and then 56 bytes of another.
    while (held_ != 56)
        add({&zero, 1});
    std::array<std::uint8_t, 8> tail{};
    for (std::size_t i = 0; i < 8; ++i)
        tail[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    // Fills the block to exactly 64 bytes, so it is compressed here and state_ covers the entire
    // message before it is read out, high byte first.
    add(tail);
    Sha256 out{};
    for (std::size_t i = 0; i < 8; ++i)
        for (std::size_t k = 0; k < 4; ++k)
            out[4 * i + k] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * k));
    return out;
}

Sha256 sha256(std::span<const std::uint8_t> bytes)
{
    Sha256Hasher h;
    h.add(bytes);
    return h.finish();
}

} // namespace aircraft
