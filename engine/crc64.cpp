#include "engine/crc64.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define MOVANI_CARRYLESS_MULTIPLY 1
#endif

namespace {

// The polynomial without its x^64 term, bits reflected: bit j is the coefficient of x^(63-j).
// Every 64-bit value below is a polynomial of degree below 64 in that order.
constexpr std::uint64_t kPolynomial = 0xC96C5795D7870F42;

// x^n modulo the polynomial: x^0 is bit 63, and each multiplication by x moves the bits one
// place down, the x^64 that falls out coming back as the polynomial's lower terms.
constexpr std::uint64_t PowerOfX(unsigned n)
{
    std::uint64_t value = std::uint64_t{1} << 63;
    for (; n > 0; --n) value = (value >> 1) ^ (value & 1 ? kPolynomial : 0);
    return value;
}

// Slicing by eight: tables[k][b] is the register after byte b and k zero bytes.
struct Tables {
    std::uint64_t entries[8][256];
};

constexpr Tables MakeTables()
{
    Tables tables{};
    for (unsigned b = 0; b < 256; ++b) {
        std::uint64_t value = b;
        for (int bit = 0; bit < 8; ++bit) value = (value >> 1) ^ (value & 1 ? kPolynomial : 0);
        tables.entries[0][b] = value;
    }
    for (int k = 1; k < 8; ++k)
        for (unsigned b = 0; b < 256; ++b) {
            std::uint64_t previous = tables.entries[k - 1][b];
            tables.entries[k][b] = (previous >> 8) ^ tables.entries[0][previous & 0xFF];
        }
    return tables;
}

constexpr Tables kTables = MakeTables();
static_assert(kTables.entries[0][1] == PowerOfX(71), "byte 0x01 then the register's 64 bits: x^(7+64)");

inline std::uint64_t LoadLittleEndian(const std::uint8_t* at)
{
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | at[i];
    return value;
}

// The register (the CRC before its final xor) after the bytes.
std::uint64_t UpdatePortable(std::uint64_t crc, const std::uint8_t* bytes, std::size_t size)
{
    const auto& t = kTables.entries;
    for (; size >= 8; size -= 8, bytes += 8) {
        std::uint64_t v = crc ^ LoadLittleEndian(bytes);
        crc = t[7][v & 0xFF] ^ t[6][v >> 8 & 0xFF] ^ t[5][v >> 16 & 0xFF] ^ t[4][v >> 24 & 0xFF] ^
              t[3][v >> 32 & 0xFF] ^ t[2][v >> 40 & 0xFF] ^ t[1][v >> 48 & 0xFF] ^ t[0][v >> 56];
    }
    for (; size > 0; --size, ++bytes) crc = t[0][(crc ^ *bytes) & 0xFF] ^ (crc >> 8);
    return crc;
}

#ifdef MOVANI_CARRYLESS_MULTIPLY

// Folding. 16 bytes loaded little-endian hold 128 message bits, the first in bit 0: the low half
// is a polynomial a, the high half b, and the block is a*x^64 + b. Moving the block D bits
// further on multiplies it by x^D, and modulo the polynomial a*x^(64+D) + b*x^D is
// a*(x^(64+D) mod P) + b*(x^D mod P): two 64x64 carry-less products, each below 128 bits. A
// product of two reflected values comes out one place short (bit k is x^(126-k), not x^(127-k)),
// so each constant is taken one power lower. The register's state is the first 64 bits xored in.
struct FoldConstants {
    std::uint64_t low, high; // for the block's low half (a) and high half (b)
};
constexpr FoldConstants FoldBy(unsigned bits) { return {PowerOfX(64 + bits - 1), PowerOfX(bits - 1)}; }
constexpr FoldConstants kFold128 = FoldBy(128); // one block on to the next
constexpr FoldConstants kFold512 = FoldBy(512); // four blocks on, for the four blocks in flight
constexpr FoldConstants kFold2048 = FoldBy(2048); // sixteen blocks on, for the wide registers

__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i block, __m128i constants, __m128i next)
{
    __m128i low = _mm_clmulepi64_si128(block, constants, 0x00);
    __m128i high = _mm_clmulepi64_si128(block, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

__attribute__((target("pclmul,sse2"))) inline __m128i Load(const std::uint8_t* at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// One folded block and the bytes after it: the rest of its message in 16-byte blocks, then the
// 128 bits left, which stand for their polynomial times x^64 modulo P (what the table gives for
// them from an empty register), then the last bytes.
__attribute__((target("pclmul,sse2"))) std::uint64_t FinishFolding(__m128i x, const std::uint8_t* bytes,
                                                                   std::size_t size)
{
    const __m128i by128 = _mm_set_epi64x(static_cast<long long>(kFold128.high), static_cast<long long>(kFold128.low));
    for (; size >= 16; bytes += 16, size -= 16) x = Fold(x, by128, Load(bytes));
    alignas(16) std::uint8_t last[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(last), x);
    return UpdatePortable(UpdatePortable(0, last, 16), bytes, size);
}

__attribute__((target("pclmul,sse2"))) std::uint64_t UpdateCarrylessMultiply(std::uint64_t crc,
                                                                             const std::uint8_t* bytes,
                                                                             std::size_t size)
{
    if (size < 64) return UpdatePortable(crc, bytes, size);
    const __m128i by512 = _mm_set_epi64x(static_cast<long long>(kFold512.high), static_cast<long long>(kFold512.low));
    const __m128i by128 = _mm_set_epi64x(static_cast<long long>(kFold128.high), static_cast<long long>(kFold128.low));
    __m128i x0 = _mm_xor_si128(Load(bytes), _mm_set_epi64x(0, static_cast<long long>(crc)));
    __m128i x1 = Load(bytes + 16), x2 = Load(bytes + 32), x3 = Load(bytes + 48);
    for (bytes += 64, size -= 64; size >= 64; bytes += 64, size -= 64) {
        x0 = Fold(x0, by512, Load(bytes));
        x1 = Fold(x1, by512, Load(bytes + 16));
        x2 = Fold(x2, by512, Load(bytes + 32));
        x3 = Fold(x3, by512, Load(bytes + 48));
    }
    return FinishFolding(Fold(Fold(Fold(x0, by128, x1), by128, x2), by128, x3), bytes, size);
}

bool ProcessorHasCarrylessMultiply()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    return (c & bit_PCLMUL) != 0 && (d & bit_SSE2) != 0;
}

#ifdef __x86_64__
#define MOVANI_WIDE_CARRYLESS_MULTIPLY 1

// The same folding on 512-bit registers: four blocks side by side in each, four registers in
// flight (256 bytes a step). Only the accumulators live in registers, so nothing wide is ever
// spilled to the stack (GCC assumes a 64-byte aligned stack for that, which Windows x64 does not give).
__attribute__((target("avx512f,vpclmulqdq,pclmul,sse2"))) inline __m512i FoldWide(__m512i block, __m512i constants,
                                                                                   __m512i next)
{
    __m512i low = _mm512_clmulepi64_epi128(block, constants, 0x00);
    __m512i high = _mm512_clmulepi64_epi128(block, constants, 0x11);
    return _mm512_ternarylogic_epi64(low, high, next, 0x96); // low ^ high ^ next
}

__attribute__((target("avx512f,vpclmulqdq,pclmul,sse2"))) std::uint64_t UpdateWideCarrylessMultiply(
    std::uint64_t crc, const std::uint8_t* bytes, std::size_t size)
{
    if (size < 256) return UpdateCarrylessMultiply(crc, bytes, size);
    const auto h2048 = static_cast<long long>(kFold2048.high), l2048 = static_cast<long long>(kFold2048.low);
    const auto h512 = static_cast<long long>(kFold512.high), l512 = static_cast<long long>(kFold512.low);
    const __m512i by2048 = _mm512_set_epi64(h2048, l2048, h2048, l2048, h2048, l2048, h2048, l2048);
    const __m512i by512 = _mm512_set_epi64(h512, l512, h512, l512, h512, l512, h512, l512);
    const __m128i by128 = _mm_set_epi64x(static_cast<long long>(kFold128.high), static_cast<long long>(kFold128.low));
    __m512i x0 = _mm512_xor_si512(_mm512_loadu_si512(bytes), _mm512_castsi128_si512(_mm_set_epi64x(0, static_cast<long long>(crc))));
    __m512i x1 = _mm512_loadu_si512(bytes + 64), x2 = _mm512_loadu_si512(bytes + 128), x3 = _mm512_loadu_si512(bytes + 192);
    for (bytes += 256, size -= 256; size >= 256; bytes += 256, size -= 256) {
        x0 = FoldWide(x0, by2048, _mm512_loadu_si512(bytes));
        x1 = FoldWide(x1, by2048, _mm512_loadu_si512(bytes + 64));
        x2 = FoldWide(x2, by2048, _mm512_loadu_si512(bytes + 128));
        x3 = FoldWide(x3, by2048, _mm512_loadu_si512(bytes + 192));
    }
    __m512i x = FoldWide(FoldWide(FoldWide(x0, by512, x1), by512, x2), by512, x3);
    for (; size >= 64; bytes += 64, size -= 64) x = FoldWide(x, by512, _mm512_loadu_si512(bytes));
    std::uint8_t blocks[64];
    _mm512_storeu_si512(blocks, x);
    return FinishFolding(Fold(Fold(Fold(Load(blocks), by128, Load(blocks + 16)), by128, Load(blocks + 32)), by128, Load(blocks + 48)),
                         bytes, size);
}

// The 512-bit registers also need the system to save them (XCR0: SSE, AVX and the three AVX-512 parts).
bool ProcessorHasWideCarrylessMultiply()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || (c & bit_OSXSAVE) == 0) return false;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d) || (b & bit_AVX512F) == 0 || (c & bit_VPCLMULQDQ) == 0) return false;
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (low & 0xE6) == 0xE6;
}

#endif

#else

std::uint64_t UpdateCarrylessMultiply(std::uint64_t crc, const std::uint8_t* bytes, std::size_t size)
{
    return UpdatePortable(crc, bytes, size);
}

bool ProcessorHasCarrylessMultiply() { return false; }

#endif

#ifndef MOVANI_WIDE_CARRYLESS_MULTIPLY

std::uint64_t UpdateWideCarrylessMultiply(std::uint64_t crc, const std::uint8_t* bytes, std::size_t size)
{
    return UpdateCarrylessMultiply(crc, bytes, size);
}

bool ProcessorHasWideCarrylessMultiply() { return false; }

#endif

using Update = std::uint64_t (*)(std::uint64_t crc, const std::uint8_t* bytes, std::size_t size);

Update UpdateFor(Crc64Engine engine)
{
    static const bool carryless = ProcessorHasCarrylessMultiply();
    static const bool wide = carryless && ProcessorHasWideCarrylessMultiply();
    switch (engine) {
    case Crc64Engine::Portable:
        return nullptr;
    case Crc64Engine::CarrylessMultiply:
        return carryless ? UpdateCarrylessMultiply : nullptr;
    case Crc64Engine::WideCarrylessMultiply:
        return wide ? UpdateWideCarrylessMultiply : nullptr;
    case Crc64Engine::Automatic:
        break;
    }
    return wide ? UpdateWideCarrylessMultiply : carryless ? UpdateCarrylessMultiply : nullptr;
}

} // namespace

bool Crc64EngineAvailable(Crc64Engine engine)
{
    return engine == Crc64Engine::Portable || engine == Crc64Engine::Automatic || UpdateFor(engine) != nullptr;
}

std::uint64_t Crc64Update(std::uint64_t crc, const void* data, std::size_t size, Crc64Engine engine)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const Update update = UpdateFor(engine);
    return ~(update ? update(~crc, bytes, size) : UpdatePortable(~crc, bytes, size));
}
