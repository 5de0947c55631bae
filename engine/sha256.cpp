/*
 * SHA-256 digests, with the block compression done either by portable C++ or by the x86 SHA
 * extensions, both working on the same eight-word state. Sha256 buffers input into 64-byte blocks
 * and hands whole blocks to the compress function picked once in its constructor. Final adds the
 * standard padding and bit length through Update itself, reads the state out big-endian, and
 * resets the object for a new message.
 */
#include "engine/sha256.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
// Defined only on x86 targets; elsewhere CompressShaExtensions is a forwarding stub and the
// processor check reports false.
#define MOVANI_SHA_EXTENSIONS 1
#endif

namespace {

// The 64 round constants, one per round. The 16-byte alignment lets the extension path read four
// at a time with the aligned _mm_load_si128.
alignas(16) constexpr std::uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::uint32_t kInitialState[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// n stays between 2 and 25 at every call, so neither shift reaches 32.
inline std::uint32_t Rotate(std::uint32_t x, unsigned n) { return (x >> n) | (x << (32 - n)); }

inline std::uint32_t LoadBigEndian(const std::uint8_t* at)
{
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

void CompressPortable(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t count)
{
    // Each pass takes one 64-byte block: it expands 16 big-endian words into the 64-word schedule,
    // runs 64 rounds on copies of the state, then adds them back in.
    for (; count > 0; --count, blocks += 64) {
        std::uint32_t w[64];
        for (int i = 0; i < 16; ++i) w[i] = LoadBigEndian(blocks + 4 * i);
        for (int i = 16; i < 64; ++i) {
            std::uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
            std::uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
        for (int i = 0; i < 64; ++i) {
            std::uint32_t t1 = h + (Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25)) + ((e & f) ^ (~e & g)) +
                               kRoundConstants[i] + w[i];
            std::uint32_t t2 = (Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

#ifdef MOVANI_SHA_EXTENSIONS

// The SHA extensions keep the state as ABEF and CDGH and take two rounds per instruction, each
// with its message words already added to the round constants.
__attribute__((target("sha,sse4.1,ssse3"))) void CompressShaExtensions(std::uint32_t state[8],
                                                                       const std::uint8_t* blocks,
                                                                       std::size_t count)
{
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
    __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    for (; count > 0; --count, blocks += 64) {
        const __m128i abefBefore = abef, cdghBefore = cdgh;
        // At step i, w[i & 3] still holds group i-4 before it is overwritten, and the other three
        // slots hold groups i-3, i-2 and i-1.
        __m128i w[4]; // message words 4i .. 4i+3 of the last four groups, by i modulo 4
        // 16 groups of four words give the 64 rounds. Groups 0 to 3 come straight from the block;
        // later ones are derived from the four before.
        for (int i = 0; i < 16; ++i) {
            __m128i& words = w[i & 3];
            if (i < 4) {
                words = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)), byteSwap);
            } else {
                // W[t] = sigma1(W[t-2]) + W[t-7] + sigma0(W[t-15]) + W[t-16], four at a time.
                __m128i partial = _mm_sha256msg1_epu32(words, w[(i + 1) & 3]);
                // Shifting the pair (group i-1, group i-2) by 4 bytes yields the four words that
                // lie 7 positions back, W[t-7].
                partial = _mm_add_epi32(partial, _mm_alignr_epi8(w[(i + 3) & 3], w[(i + 2) & 3], 4));
                words = _mm_sha256msg2_epu32(partial, w[(i + 3) & 3]);
            }
            __m128i message = _mm_add_epi32(
                words, _mm_load_si128(reinterpret_cast<const __m128i*>(kRoundConstants + 4 * i)));
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
            // rnds2 consumes the low two lanes of message, so shuffle 0x0E moves lanes 2 and 3
            // down for the second pair of rounds.
            abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(message, 0x0E));
        }
        // Feed-forward, as the += on state in CompressPortable.
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

bool ProcessorHasShaExtensions()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Leaf 1 reports SSSE3 and SSE4.1 in ECX, and leaf 7 subleaf 0 reports SHA in EBX. The target
    // attribute above needs all three.
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const bool ssse3 = (c & bit_SSSE3) != 0, sse41 = (c & bit_SSE4_1) != 0;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return ssse3 && sse41 && (b & bit_SHA) != 0;
}

#else

void CompressShaExtensions(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t count)
{
    CompressPortable(state, blocks, count);
}

bool ProcessorHasShaExtensions() { return false; }

#endif

} // namespace

bool Sha256EngineAvailable(Sha256Engine engine)
{
    // The processor is queried once, at the first call, and the answer is reused after that.
    static const bool extensions = ProcessorHasShaExtensions();
    return engine != Sha256Engine::ShaExtensions || extensions;
}

// Portable always gets the portable code. Automatic and ShaExtensions get the extensions only
// where the processor has them.
Sha256::Sha256(Sha256Engine engine)
    : compress_(engine != Sha256Engine::Portable && Sha256EngineAvailable(Sha256Engine::ShaExtensions)
                    ? CompressShaExtensions
                    : CompressPortable)
{
    Reset();
}

void Sha256::Reset()
{
    std::memcpy(state_, kInitialState, sizeof state_);
    length_ = 0;
    pendingSize_ = 0;
}

void Sha256::Update(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    length_ += size;
    // Top up a partly filled block first. For example, with 10 bytes pending and 100 given, 54
    // complete the block, which is compressed, and 46 go on below.
    if (pendingSize_ > 0) {
        std::size_t take = size < 64 - pendingSize_ ? size : 64 - pendingSize_;
        std::memcpy(pending_ + pendingSize_, bytes, take);
        pendingSize_ += take;
        bytes += take;
        size -= take;
        if (pendingSize_ < 64) return;
        compress_(state_, pending_, 1);
        pendingSize_ = 0;
    }
    // Whole blocks are compressed straight from the caller's buffer, with no copy.
    if (size >= 64) {
        compress_(state_, bytes, size / 64);
        bytes += size / 64 * 64;
        size %= 64;
    }
    // Fewer than 64 bytes remain here. They wait in pending_ for the next Update or for Final.
    std::memcpy(pending_, bytes, size);
    pendingSize_ = size;
}

Sha256Digest Sha256::Final()
{
    // Taken before the padding's own Update raises length_.
    const std::uint64_t bits = length_ * 8;
    std::uint8_t padding[72] = {0x80};
    // The padding ends the message on a block boundary: 0x80, zeros, then the 64-bit big-endian
    // bit count. With 20 bytes pending, padSize is 36 and 20+36+8 = 64. With 60 pending, padSize
    // is 60 and 60+68 = 128, two blocks.
    std::size_t padSize = (pendingSize_ < 56 ? 56 : 120) - pendingSize_;
    for (int i = 0; i < 8; ++i) padding[padSize + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    Update(padding, padSize + 8);
    Sha256Digest digest;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * j));
    Reset();
    return digest;
}

Sha256Digest Sha256Of(const void* data, std::size_t size, Sha256Engine engine)
{
    Sha256 sha(engine);
    sha.Update(data, size);
    return sha.Final();
}
