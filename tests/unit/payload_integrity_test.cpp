// The damaged-copy check: the digest, and the table that holds the build's digests.
#include "engine/payload_integrity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    return bytes;
}

std::uint64_t Digest(const std::string& bytes) { return PayloadDigest(bytes.data(), bytes.size()); }

// What the build computes for the same bytes: Python's int.from_bytes(data, "little") % (2**61 - 1).
TEST(PayloadDigest, IsTheBytesAsANumberModuloTheMersennePrime)
{
    const struct {
        std::size_t size;
        std::uint64_t digest;
    } cases[] = {
        {0, 0},
        {5, 684952203275ull},
        {8, 1074606175335821323ull},
        {31, 1168286856726515507ull}, // the last block short, long and one byte into the next
        {32, 1168286856726517651ull},
        {33, 1168286856727218067ull},
        {64, 1575732313193109169ull},
        {65, 1575732314451400369ull},
        {1000, 597457272887939900ull},
        {4099, 313892996872215619ull},
    };
    for (const auto& c : cases) EXPECT_EQ(Digest(Pattern(c.size)), c.digest) << c.size << " bytes";
    EXPECT_EQ(Digest("hello"), 0x6F6C6C6568ull);
    EXPECT_EQ(Digest(std::string(8, '\xFF')), 7u) << "2^64 - 1 = 8 * 2^61 - 1, which is 7 modulo 2^61 - 1";
    EXPECT_EQ(Digest(std::string(7, '\xFF') + '\x1F'), 0u) << "2^61 - 1, the prime itself";
    EXPECT_EQ(Digest(std::string(7, '\0') + '\x20'), 1u) << "2^61";
}

// Any single changed byte, anywhere in a block or in the short last one, changes the digest.
TEST(PayloadDigest, EveryChangedByteChangesIt)
{
    const std::string original = Pattern(203);
    const std::uint64_t digest = Digest(original);
    for (std::size_t at = 0; at < original.size(); ++at)
        for (int flip : {0x01, 0x80, 0xFF}) {
            std::string damaged = original;
            damaged[at] = static_cast<char>(damaged[at] ^ flip);
            EXPECT_NE(Digest(damaged), digest) << "byte " << at << " ^ " << flip;
        }
    std::string swapped = original;
    std::swap(swapped[10], swapped[150]);
    EXPECT_NE(Digest(swapped), digest) << "bytes that trade places";
}

struct FakeResource {
    const char* type;
    std::uint16_t id;
    std::string bytes;
};
std::vector<FakeResource> fakeResources;

bool FindFake(const char* type, std::uint16_t id, platform::ResourceBytes* out)
{
    for (const FakeResource& r : fakeResources)
        if (r.id == id && std::strcmp(r.type, type) == 0) {
            out->data = r.bytes.data();
            out->size = static_cast<std::uint32_t>(r.bytes.size());
            return true;
        }
    return false;
}

void PutLittleEndian(std::string& table, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) table += static_cast<char>(value >> (8 * i) & 0xFF);
}

std::string Entry(std::uint16_t typeCode, std::uint16_t id, std::uint32_t size, std::uint64_t digest)
{
    std::string entry;
    PutLittleEndian(entry, typeCode, 2);
    PutLittleEndian(entry, id, 2);
    PutLittleEndian(entry, size, 4);
    PutLittleEndian(entry, digest, 8);
    return entry;
}

class DigestTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakeResources = {{"IMV", 5000, Pattern(4099)}, {"IMV", 5001, ""}, {"EXE", 3001, Pattern(77)}};
        table_ = Entry(0, 5000, 4099, Digest(Pattern(4099))) + Entry(0, 5001, 0, 0) +
                 Entry(1, 3001, 77, Digest(Pattern(77)));
    }
    bool Matches(const std::string& table) { return DigestTableMatches(table.data(), table.size(), FindFake); }
    std::string table_;
};

TEST_F(DigestTable, AWholeCopyMatches)
{
    static_assert(kDigestEntrySize == 16);
    EXPECT_TRUE(Matches(table_));
}

TEST_F(DigestTable, ADamagedResourceOrTableDoesNot)
{
    fakeResources[0].bytes[2048] ^= 0x10;
    EXPECT_FALSE(Matches(table_)) << "a byte of a payload resource";
    SetUp();
    fakeResources[2].bytes[0] ^= 0x01;
    EXPECT_FALSE(Matches(table_)) << "a byte of the collector";
    SetUp();
    fakeResources[0].bytes.pop_back();
    EXPECT_FALSE(Matches(table_)) << "a shorter resource";
    SetUp();
    fakeResources.erase(fakeResources.begin() + 1);
    EXPECT_FALSE(Matches(table_)) << "a resource the table names is missing";
    SetUp();
    for (std::size_t at = 0; at < table_.size(); ++at) {
        std::string damaged = table_;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x04);
        EXPECT_FALSE(Matches(damaged)) << "table byte " << at;
    }
}

TEST_F(DigestTable, ATableOfNoWholeEntriesDoesNot)
{
    EXPECT_FALSE(Matches("")) << "an empty table";
    EXPECT_FALSE(Matches(table_.substr(0, table_.size() - 1))) << "a cut entry";
    EXPECT_FALSE(Matches(table_ + Entry(2, 5000, 4099, Digest(Pattern(4099))))) << "an unknown type code";
}

} // namespace
