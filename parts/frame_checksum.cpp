#include "parts/frame_checksum.h"

#include <array>

#include "gfx/cpu_features.h"
#include "platform/screen_size.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

std::uint64_t Fnv1aPlain(const std::uint8_t* bytes, std::size_t count, std::uint64_t hash)
{
    for (std::size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * Fnv1aPrime;
    return hash;
}

#if defined(__x86_64__) && defined(__GNUC__)
namespace {

// With x = l ^ b, where l is the hash's low byte, (h ^ b) * P is
// (h + (x - l)) * P: the hash is a sum of the differences x - l weighed by
// powers of P, which multiplies in parallel, once the low bytes are known.
// They form a chain of their own, l' = (l ^ b) * 0xb3 mod 256, whose bit j
// is bit j of l ^ b flipped by bit j of 0xb3 times the bits of l ^ b below
// j: bit by bit from the lowest, each is a running XOR over the bytes, one
// carry-less multiply by all ones for 64 bytes.
constexpr int Block = 64;

struct Powers {
    std::array<std::uint64_t, Block> weight;  // P^(64 - i) for the difference at i
    std::uint64_t block;  // P^64
};

const Powers& BlockPowers()
{
    static const Powers powers = [] {
        Powers p{};
        std::uint64_t power = 1;
        for (int k = 1; k <= Block; ++k) {
            power *= Fnv1aPrime;
            p.weight[Block - k] = power;
        }
        p.block = power;
        return p;
    }();
    return powers;
}

// Groups of Group blocks, so that their chains of bits overlap.
template <int Group>
__attribute__((target("avx512f,avx512bw,avx512dq,pclmul"))) std::uint64_t Fnv1aBlocks(const std::uint8_t* bytes,
                                                                                      std::size_t blocks,
                                                                                      std::uint64_t hash)
{
    const Powers& powers = BlockPowers();
    __m512i weights[8];
    for (int q = 0; q < 8; ++q) weights[q] = _mm512_loadu_si512(powers.weight.data() + 8 * q);
    const __m512i factor = _mm512_set1_epi16(0xb3);
    const __m128i ones = _mm_set1_epi64x(-1);
    std::uint64_t carry[8];  // bit j of the low byte before the block
    for (int j = 0; j < 8; ++j) carry[j] = (hash >> j) & 1;
    for (std::size_t k = 0; k + Group <= blocks; k += Group) {
        __m512i b[Group], x[Group];
        for (int g = 0; g < Group; ++g) {
            b[g] = _mm512_loadu_si512(bytes + (k + g) * Block);
            x[g] = _mm512_setzero_si512();  // l ^ b, its bits below j so far
        }
        for (int j = 0; j < 8; ++j) {
            const __m512i bit = _mm512_set1_epi8(static_cast<char>(1 << j));
            std::uint64_t byteBits[Group], running[Group];
            for (int g = 0; g < Group; ++g) {
                const __m512i even = _mm512_mullo_epi16(x[g], factor);
                const __m512i odd = _mm512_slli_epi16(_mm512_mullo_epi16(_mm512_srli_epi16(x[g], 8), factor), 8);
                const __m512i product = _mm512_mask_blend_epi8(0xAAAAAAAAAAAAAAAAull, even, odd);
                byteBits[g] = _mm512_test_epi8_mask(b[g], bit);
                const std::uint64_t flips = _mm512_test_epi8_mask(product, bit) ^ byteBits[g];
                running[g] = static_cast<std::uint64_t>(
                    _mm_cvtsi128_si64(_mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(flips)), ones, 0)));
            }
            for (int g = 0; g < Group; ++g) {
                const std::uint64_t after = running[g] ^ (0 - carry[j]);  // bit j of l after each byte
                const std::uint64_t before = (after << 1) | carry[j];
                carry[j] = after >> 63;
                x[g] = _mm512_mask_blend_epi8(before ^ byteBits[g], x[g], _mm512_or_si512(x[g], bit));
            }
        }
        for (int g = 0; g < Group; ++g) {
            alignas(64) std::uint8_t xs[Block], ls[Block];
            _mm512_store_si512(xs, x[g]);
            _mm512_store_si512(ls, _mm512_xor_si512(x[g], b[g]));
            __m512i sum = _mm512_setzero_si512();
            for (int q = 0; q < 8; ++q) {
                const __m512i xq =
                    _mm512_maskz_cvtepu8_epi64(0xFF, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(xs + 8 * q)));
                const __m512i lq =
                    _mm512_maskz_cvtepu8_epi64(0xFF, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(ls + 8 * q)));
                sum = _mm512_add_epi64(sum, _mm512_mullo_epi64(_mm512_sub_epi64(xq, lq), weights[q]));
            }
            alignas(64) std::uint64_t lanes[8];
            _mm512_store_si512(lanes, sum);
            std::uint64_t total = 0;
            for (const std::uint64_t lane : lanes) total += lane;
            hash = hash * powers.block + total;
        }
    }
    return hash;
}

bool CanSplitTheChain()
{
    static const bool can = __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("pclmul");
    return can && CanUseAvx512Vbmi();
}

}  // namespace

std::uint64_t Fnv1a(const std::uint8_t* bytes, std::size_t count, std::uint64_t hash)
{
    if (!CanSplitTheChain()) return Fnv1aPlain(bytes, count, hash);
    std::size_t done = count / (16 * Block) * (16 * Block);
    hash = Fnv1aBlocks<16>(bytes, done / Block, hash);
    const std::size_t more = (count - done) / (4 * Block) * (4 * Block);
    hash = Fnv1aBlocks<4>(bytes + done, more / Block, hash);
    done += more;
    return Fnv1aPlain(bytes + done, count - done, hash);
}
#else
std::uint64_t Fnv1a(const std::uint8_t* bytes, std::size_t count, std::uint64_t hash)
{
    return Fnv1aPlain(bytes, count, hash);
}
#endif

std::uint64_t Fnv1aFrame(const std::uint8_t* screen, const std::uint8_t* palette, std::uint64_t hash)
{
    std::uint8_t shown[256 * 3];
    for (int i = 0; i < 256 * 3; ++i) shown[i] = palette[i] & 63;
    return Fnv1a(shown, sizeof shown, Fnv1a(screen, ScreenBytes, hash));
}
