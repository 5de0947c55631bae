// The damaged-copy check: the table of sizes and CRC-64s, and what it must cover.
#include "engine/payload_integrity.h"

#include "engine/crc64.h"
#include "engine/payload.h"
#include "engine/usage_reports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace {

// Deterministic bytes from a size and a seed, so each resource gets its own contents and CRC and a
// rebuilt table is identical.
std::string Pattern(std::size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 37 + seed * 101 + i / 253) & 0xFF);
    return bytes;
}

// Appends the low `bytes` bytes of value, least significant first, e.g. 0x1234 with 2 gives 0x34
// then 0x12.
void PutLittleEndian(std::string& table, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) table += static_cast<char>(value >> (8 * i) & 0xFF);
}

using Key = std::pair<std::string, std::uint16_t>;

// A copy's carried resources, and the table its build would write for them.
class DigestTable : public ::testing::Test {
protected:
    // Every fifth payload resource (indices 0, 5, 10, …) is empty and the others have 40 + i
    // bytes; the collector has 777. Tests call SetUp again to restore resources_ and table_ after
    // damaging them.
    void SetUp() override
    {
        for (std::int32_t i = 0; i < kPayloadFileCount; ++i)
            resources_[{"IMV", static_cast<std::uint16_t>(kFirstPayloadResourceId + i)}] = Pattern(i % 5 == 0 ? 0 : 40 + i, i);
        resources_[{"EXE", kCollectorResourceId}] = Pattern(777, 999);
        table_ = TableOf(resources_);
    }

    // One 16-byte entry: type code (2 bytes), id (2), size (4) and CRC-64 of the bytes (8), all
    // little-endian.
    static std::string Entry(std::uint16_t typeCode, std::uint16_t id, const std::string& bytes)
    {
        std::string entry;
        PutLittleEndian(entry, typeCode, 2);
        PutLittleEndian(entry, id, 2);
        PutLittleEndian(entry, static_cast<std::uint32_t>(bytes.size()), 4);
        PutLittleEndian(entry, Crc64Update(0, bytes.data(), bytes.size()), 8);
        return entry;
    }
    // As the build writes it: the payload's resources by id, then the collector.
    static std::string TableOf(const std::map<Key, std::string>& resources)
    {
        std::string table;
        for (std::int32_t i = 0; i < kPayloadFileCount; ++i) {
            auto id = static_cast<std::uint16_t>(kFirstPayloadResourceId + i);
            table += Entry(0, id, resources.at({"IMV", id}));
        }
        return table + Entry(1, kCollectorResourceId, resources.at({"EXE", kCollectorResourceId}));
    }

    // The lookup reports absence as false and otherwise gives the size and CRC of the resource's
    // current bytes. Damage made to resources_ after table_ was built therefore shows up as a
    // mismatch.
    bool Matches(const std::string& table)
    {
        return DigestTableMatches(table.data(), table.size(), [this](const char* type, std::uint16_t id, ResourceDigest* out) {
            auto found = resources_.find({type, id});
            if (found == resources_.end()) return false;
            out->size = static_cast<std::uint32_t>(found->second.size());
            out->crc = Crc64Update(0, found->second.data(), found->second.size());
            return true;
        });
    }
    std::string& Payload(std::int32_t index) { return resources_[{"IMV", static_cast<std::uint16_t>(kFirstPayloadResourceId + index)}]; }

    std::map<Key, std::string> resources_;
    std::string table_;
};

TEST_F(DigestTable, AWholeCopyMatches)
{
    // The 108 entries are the payload ids 5000 through 5106 (107 entries) plus the collector.
    static_assert(kDigestEntrySize == 16 && kDigestedResourceCount == 108);
    ASSERT_EQ(table_.size(), kDigestedResourceCount * kDigestEntrySize);
    EXPECT_TRUE(Matches(table_));
}

TEST_F(DigestTable, TheProgramNamesTheResourcesItCovers)
{
    EXPECT_EQ(DigestedResourceAt(0).id, 5000);
    EXPECT_EQ(DigestedResourceAt(106).id, 5106);
    EXPECT_EQ(DigestedResourceAt(0).typeCode, 0);
    EXPECT_EQ(DigestedResourceAt(107).id, 3001);
    EXPECT_EQ(DigestedResourceAt(107).typeCode, 1);
}

TEST_F(DigestTable, ADamagedResourceDoesNot)
{
    const struct {
        const char* what;
        Key resource;
        void (*damage)(std::string&);
    } cases[] = {
        {"a byte of a payload resource", {"IMV", 5001}, [](std::string& b) { b[20] ^= 0x10; }},
        {"the last payload resource's last byte", {"IMV", 5106}, [](std::string& b) { b.back() ^= 0x01; }},
        {"a byte of the collector", {"EXE", 3001}, [](std::string& b) { b[0] ^= 0x01; }},
        {"a shorter resource", {"IMV", 5002}, [](std::string& b) { b.pop_back(); }},
        {"an empty resource that gained a byte", {"IMV", 5005}, [](std::string& b) { b += '\0'; }},
    };
    for (const auto& c : cases) {
        // Resets the resources and table so that each case damages an intact copy and damage never
        // accumulates.
        SetUp();
        c.damage(resources_.at(c.resource));
        EXPECT_FALSE(Matches(table_)) << c.what;
    }
}

// The program walks its own list, so what the table leaves out, or a resource the copy lacks,
// is damage too.
TEST_F(DigestTable, AMissingResourceOrEntryDoesNot)
{
    resources_.erase({"IMV", 5050});
    EXPECT_FALSE(Matches(table_)) << "a payload resource the copy lacks";
    SetUp();
    resources_.erase({"EXE", kCollectorResourceId});
    EXPECT_FALSE(Matches(table_)) << "the collector the copy lacks";
    SetUp();
    // IMV 5050 is index 50, so its entry starts 50 × 16 = 800 bytes in.
    const std::size_t entry50 = 50 * kDigestEntrySize;
    std::string withoutOne = table_.substr(0, entry50) + table_.substr(entry50 + kDigestEntrySize);
    EXPECT_FALSE(Matches(withoutOne)) << "a table without IMV 5050's entry";
    resources_.erase({"IMV", 5050});
    EXPECT_FALSE(Matches(withoutOne)) << "nor when the copy lacks that resource as well";
    SetUp();
    EXPECT_FALSE(Matches(table_.substr(0, table_.size() - kDigestEntrySize))) << "a table without the collector";
    std::string swapped = table_;
    // Swaps the first two 16-byte entries, leaving every entry intact but out of order.
    std::swap_ranges(swapped.begin(), swapped.begin() + kDigestEntrySize, swapped.begin() + kDigestEntrySize);
    EXPECT_FALSE(Matches(swapped)) << "two entries in the wrong order";
    EXPECT_FALSE(Matches(table_ + table_.substr(0, kDigestEntrySize))) << "an extra entry";
    EXPECT_FALSE(Matches(table_.substr(0, table_.size() - 1))) << "a cut entry";
    EXPECT_FALSE(Matches("")) << "an empty table";
}

TEST_F(DigestTable, ADamagedTableDoesNot)
{
    // Flips bit 2 of every byte in the first two entries and in the last one, the collector's.
    for (std::size_t entry : {std::size_t{0}, std::size_t{1}, kDigestedResourceCount - 1})
        for (std::size_t at = 0; at < kDigestEntrySize; ++at) {
            std::string damaged = table_;
            damaged[entry * kDigestEntrySize + at] ^= 0x04;
            EXPECT_FALSE(Matches(damaged)) << "entry " << entry << ", byte " << at;
        }
}

// The digest the setup checked with before: the bytes as one little-endian number modulo the
// prime 2^61 - 1. 2^(8 * 61) is 1 modulo that prime, so it could not see these.
std::uint64_t OldSum(const std::string& bytes)
{
    constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;
    std::uint64_t h = 0;
    // Reads the bytes from last to first, so the final h is the whole string read as a
    // little-endian number, reduced modulo kPrime.
    for (std::size_t i = bytes.size(); i-- > 0;) {
        // h is below 2^61. Because 2^61 is 1 modulo the prime, the 8 bits shifted past bit 61 are
        // added back at the bottom instead.
        h = ((h << 8) & kPrime) + (h >> 53) + static_cast<unsigned char>(bytes[i]); // h * 256 + byte
        // A second fold brings the sum back to at most a little over 2^61. The final % removes the
        // case h equal to kPrime.
        h = (h & kPrime) + (h >> 61);
    }
    return h % kPrime;
}

TEST_F(DigestTable, DamageTheOldSumMissedIsFound)
{
    constexpr std::size_t kBlock = 4096;
    // Index 6 is non-empty after SetUp; it is replaced with 62 full blocks plus 100 bytes, and the
    // table is rebuilt to match.
    std::string& mvcore = Payload(6);
    mvcore = Pattern(62 * kBlock + 100, 6); // 4 KiB blocks that all differ
    std::fill_n(mvcore.begin() + 70000, 61, '\0');
    table_ = TableOf(resources_);
    ASSERT_TRUE(Matches(table_));
    const std::string original = mvcore;

    // The changed bytes add (2^488 − 1) × 2^(8 × 70000), and 2^488 = (2^61)^8 is 1 modulo the
    // prime, so the change is 0 modulo the prime.
    std::fill_n(mvcore.begin() + 70000, 61, '\xFF');
    EXPECT_EQ(OldSum(mvcore), OldSum(original)) << "61 bytes 0x00 turned to 0xFF: invisible to the old sum";
    EXPECT_FALSE(Matches(table_)) << "but not to the table";

    mvcore = original;
    // Blocks 0 and 61 lie 61 × 4096 bytes apart. Shifting by 2^(8 × 61 × 4096) multiplies by 1
    // modulo the prime, so swapping them leaves the sum unchanged.
    std::swap_ranges(mvcore.begin(), mvcore.begin() + kBlock, mvcore.begin() + 61 * kBlock);
    ASSERT_NE(mvcore, original);
    EXPECT_EQ(OldSum(mvcore), OldSum(original)) << "4 KiB blocks 0 and 61 swapped: invisible to the old sum";
    EXPECT_FALSE(Matches(table_)) << "but not to the table";
}

} // namespace
