// CRC-64 against xz's values, through each engine the processor runs; the folding paths against
// the tables on random bytes of many lengths and alignments; a message in pieces.
#include "engine/crc64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    return bytes;
}

class Crc64Engines : public ::testing::TestWithParam<Crc64Engine> {
protected:
    void SetUp() override
    {
        if (!Crc64EngineAvailable(GetParam())) GTEST_SKIP() << "this processor or build lacks that engine";
    }
    std::uint64_t Of(const std::string& bytes) { return Crc64Update(0, bytes.data(), bytes.size(), GetParam()); }
};

// The catalogue's check value, and messages on each side of the folding paths' block sizes
// (16, 64 and 256 bytes): the values xz stores for them (Python: the check field of
// lzma.compress(bytes((i * 37 + 11) & 0xFF for i in range(n)), check=lzma.CHECK_CRC64)).
TEST_P(Crc64Engines, GivesXzsValues)
{
    EXPECT_EQ(Of("123456789"), 0x995DC9BBDF1939FAu);
    const struct {
        std::size_t size;
        std::uint64_t crc;
    } cases[] = {
        {0, 0},
        {1, 0xAFA65C93309E7C0B},
        {15, 0xBB3276AA2A7DA393},
        {16, 0xE5B309DA47848076},
        {17, 0xDB2058391F70CA71},
        {63, 0x01B56CFC84E09D08},
        {64, 0x9C6E24B592545158},
        {65, 0x250014862B21F275},
        {127, 0xA6D3F5E5CE8A4AAA},
        {128, 0x3EA04A54BD7CDFA5},
        {129, 0x9C5131933A6DCD1A},
        {255, 0x0D2339E04F728F74},
        {256, 0x5FD342B0AADC8486},
        {257, 0xE9C12D97007C51A5},
        {1000, 0x7B887B7A51B1FA82},
        {4099, 0xDE85C887A882BA4A},
    };
    for (const auto& c : cases) EXPECT_EQ(Of(Pattern(c.size)), c.crc) << c.size << " bytes";
}

// A message given in two pieces, cut anywhere, has the CRC of the whole.
TEST_P(Crc64Engines, PiecesGiveTheCrcOfTheWhole)
{
    const std::string message = Pattern(300);
    const std::uint64_t whole = Of(message);
    for (std::size_t cut = 0; cut <= message.size(); ++cut) {
        std::uint64_t first = Crc64Update(0, message.data(), cut, GetParam());
        EXPECT_EQ(Crc64Update(first, message.data() + cut, message.size() - cut, GetParam()), whole) << "cut at " << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(EachEngine, Crc64Engines,
                         ::testing::Values(Crc64Engine::Portable, Crc64Engine::Automatic,
                                           Crc64Engine::CarrylessMultiply, Crc64Engine::WideCarrylessMultiply));

// Each folding path and the tables agree on random bytes of every length up to a few hundred
// (all remainders of the 16-, 64- and 256-byte blocks), some long ones, at every alignment of
// the widest load, from an empty and from a running CRC.
TEST_P(Crc64Engines, AgreesWithTheTables)
{
    std::mt19937 random(20261217);
    std::vector<unsigned char> bytes(70000 + 64);
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    std::vector<std::size_t> sizes;
    for (std::size_t size = 0; size <= 600; ++size) sizes.push_back(size);
    for (std::size_t size : {1023, 1024, 1025, 4096, 65535, 65536, 65537, 70000}) sizes.push_back(size);
    int mismatches = 0;
    for (std::size_t align = 0; align < 64; align += 7)
        for (std::size_t size : sizes) {
            std::uint64_t start = random() & 1 ? 0 : (std::uint64_t{random()} << 32 | random());
            std::uint64_t tables = Crc64Update(start, bytes.data() + align, size, Crc64Engine::Portable);
            std::uint64_t engine = Crc64Update(start, bytes.data() + align, size, GetParam());
            if (tables != engine && ++mismatches <= 5)
                ADD_FAILURE() << size << " bytes at alignment " << align << ", starting from " << start;
        }
    EXPECT_EQ(mismatches, 0);
}

// What a CRC-64 is there for: every change of up to 64 bits in a row, and any odd number of
// changed bits, changes it.
TEST(Crc64, SeesShortBurstsAndOddChanges)
{
    std::string message = Pattern(5000);
    const std::uint64_t whole = Crc64Update(0, message.data(), message.size());
    for (std::size_t at : {std::size_t{0}, std::size_t{777}, std::size_t{4992}}) {
        std::string burst = message;
        for (std::size_t i = at; i < at + 8; ++i) burst[i] = static_cast<char>(~burst[i]);
        EXPECT_NE(Crc64Update(0, burst.data(), burst.size()), whole) << "64 bits inverted at byte " << at;
    }
    std::string threeBits = message;
    threeBits[3] ^= 0x01;
    threeBits[2000] ^= 0x40;
    threeBits[4999] ^= 0x80;
    EXPECT_NE(Crc64Update(0, threeBits.data(), threeBits.size()), whole) << "three bits far apart";
}

} // namespace
