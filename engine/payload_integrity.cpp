#include "engine/payload_integrity.h"

#include <cstring>
#include <iterator>

namespace {

constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;
constexpr std::size_t kLanes = 4;
constexpr std::size_t kBlockSize = kLanes * sizeof(std::uint64_t);

// Below 2^62 + 8 in, at most kPrime out (kPrime itself stands for 0).
inline std::uint64_t Reduce(std::uint64_t x)
{
    x = (x & kPrime) + (x >> 61);
    return (x & kPrime) + (x >> 61);
}

// h * 2^bits modulo the prime, for h <= kPrime: since 2^61 = 1, a rotation of its 61 bits.
template <unsigned bits>
inline std::uint64_t Shift(std::uint64_t h)
{
    return ((h << bits) & kPrime) | (h >> (61 - bits));
}

inline std::uint64_t AddWord(std::uint64_t h, std::uint64_t word) { return Reduce(h + (word & kPrime) + (word >> 61)); }

// Windows runs little-endian on every processor the setup is built for.
inline std::uint64_t LoadWord(const unsigned char* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

} // namespace

// The number is the sum of its 64-bit words w_i times 2^(64 i), and 2^64 = 8 modulo the prime:
// lane j takes the words i = 4k + j by Horner's rule with the factor 8^4 = 2^12, from the top
// down, and the lanes are joined as H0 + 8 H1 + 64 H2 + 512 H3. Zeros above the last byte add
// nothing to the number, so the last block is read padded with them. The four lanes keep the
// processor's adders busy; the whole stays within 64-bit arithmetic for the 32-bit build.
std::uint64_t PayloadDigest(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::uint64_t lane[kLanes] = {};
    std::size_t blocks = (size + kBlockSize - 1) / kBlockSize;
    if (blocks > 0) {
        unsigned char last[kBlockSize] = {};
        std::size_t lastOffset = (blocks - 1) * kBlockSize;
        std::memcpy(last, bytes + lastOffset, size - lastOffset);
        for (std::size_t j = 0; j < kLanes; ++j) lane[j] = AddWord(0, LoadWord(last + 8 * j));
        for (std::size_t b = blocks - 1; b-- > 0;) {
            const unsigned char* block = bytes + b * kBlockSize;
            lane[0] = AddWord(Shift<12>(lane[0]), LoadWord(block));
            lane[1] = AddWord(Shift<12>(lane[1]), LoadWord(block + 8));
            lane[2] = AddWord(Shift<12>(lane[2]), LoadWord(block + 16));
            lane[3] = AddWord(Shift<12>(lane[3]), LoadWord(block + 24));
        }
    }
    std::uint64_t h = lane[3];
    for (std::size_t j = kLanes - 1; j-- > 0;) h = Reduce(Shift<3>(h) + lane[j]);
    return h == kPrime ? 0 : h;
}

bool DigestTableMatches(const void* table, std::size_t tableSize, FindResourceBytes find)
{
    if (tableSize == 0 || tableSize % kDigestEntrySize != 0) return false;
    const auto* entry = static_cast<const unsigned char*>(table);
    auto field = [&](std::size_t at, std::size_t width) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < width; ++i) value |= std::uint32_t{entry[at + i]} << (8 * i);
        return value;
    };
    for (std::size_t left = tableSize / kDigestEntrySize; left > 0; --left, entry += kDigestEntrySize) {
        std::uint32_t typeCode = field(0, 2);
        if (typeCode >= std::size(kDigestedTypes)) return false;
        platform::ResourceBytes bytes;
        if (!find(kDigestedTypes[typeCode], static_cast<std::uint16_t>(field(2, 2)), &bytes)) return false;
        std::uint64_t digest = std::uint64_t{field(8, 4)} | std::uint64_t{field(12, 4)} << 32;
        if (bytes.size != field(4, 4) || PayloadDigest(bytes.data, bytes.size) != digest) return false;
    }
    return true;
}

bool PayloadIsIntact()
{
    platform::ResourceBytes table;
    if (!platform::FindOwnResource(kDigestTableId, kDigestTableType, &table)) return false;
    return DigestTableMatches(table.data, table.size, [](const char* type, std::uint16_t id,
                                                         platform::ResourceBytes* bytes) {
        return platform::FindOwnResource(id, type, bytes);
    });
}
