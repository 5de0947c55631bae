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
    __m128i x = Fold(Fold(Fold(x0, by128, x1), by128, x2), by128, x3);
    for (; size >= 16; bytes += 16, size -= 16) x = Fold(x, by128, Load(bytes));
    // The 128 bits left stand for their polynomial times x^64 modulo P, which is what the table
    // gives for them from an empty register; then the last bytes.
    alignas(16) std::uint8_t last[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(last), x);
    return UpdatePortable(UpdatePortable(0, last, 16), bytes, size);
}

bool ProcessorHasCarrylessMultiply()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    return (c & bit_PCLMUL) != 0 && (d & bit_SSE2) != 0;
}

#else

std::uint64_t UpdateCarrylessMultiply(std::uint64_t crc, const std::uint8_t* bytes, std::size_t size)
{
    return UpdatePortable(crc, bytes, size);
}

bool ProcessorHasCarrylessMultiply() { return false; }

#endif

} // namespace

bool Crc64EngineAvailable(Crc64Engine engine)
{
    static const bool carryless = ProcessorHasCarrylessMultiply();
    return engine != Crc64Engine::CarrylessMultiply || carryless;
}

std::uint64_t Crc64Update(std::uint64_t crc, const void* data, std::size_t size, Crc64Engine engine)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const bool carryless = engine != Crc64Engine::Portable && Crc64EngineAvailable(Crc64Engine::CarrylessMultiply);
    return ~(carryless ? UpdateCarrylessMultiply(~crc, bytes, size) : UpdatePortable(~crc, bytes, size));
}
