// SHA-256 against the standard's examples and Python's hashlib, through each engine the
// processor runs, whole and in pieces.
#include "engine/sha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Hex(const Sha256Digest& digest)
{
    // Lower-case hex, two characters per byte; pair has room for the NUL that snprintf writes.
    std::string text;
    char pair[3];
    for (std::uint8_t byte : digest) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    // Byte i is (i * 37 + 11) mod 256, so bytes 0, 1 and 2 are 11, 48 and 85, the same bytes as
    // the Python line above the digest test.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    return bytes;
}

std::vector<Sha256Engine> EnginesOfThisProcessor()
{
    // Portable and Automatic are always listed; ShaExtensions is added only where the processor
    // supports it, so every listed engine can run.
    std::vector<Sha256Engine> engines = {Sha256Engine::Portable, Sha256Engine::Automatic};
    if (Sha256EngineAvailable(Sha256Engine::ShaExtensions)) engines.push_back(Sha256Engine::ShaExtensions);
    return engines;
}

class Sha256Engines : public ::testing::TestWithParam<Sha256Engine> {
protected:
    void SetUp() override
    {
        // Every engine is instantiated on every machine; one the processor cannot run is skipped
        // here instead of failing.
        if (!Sha256EngineAvailable(GetParam())) GTEST_SKIP() << "this processor has no SHA extensions";
    }
    std::string Of(const std::string& bytes) { return Hex(Sha256Of(bytes.data(), bytes.size(), GetParam())); }
};

// FIPS 180-4's examples, and messages whose padding falls on each side of a block's end
// (Python: hashlib.sha256(bytes((i * 37 + 11) & 0xFF for i in range(n))).hexdigest()).
TEST_P(Sha256Engines, GivesTheStandardDigests)
{
    EXPECT_EQ(Of(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Of("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(Of(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    // 55 bytes is the longest message whose 0x80 byte and 8-byte length still fit one 64-byte
    // block; 56 needs a second block. 119 and 120 sit on the same boundary one block later.
    const struct {
        std::size_t size;
        const char* digest;
    } cases[] = {
        {55, "2900465fcb533e05a158fd2b3be0e5e3b03740d83060aa3580e0d98a96bf2384"},
        {56, "31454ff48ef36af2f08fd511bdc37d9d5855ac23e992e5ff5445cb6b7674a674"},
        {63, "5f6401b96532c36de4e65beec0409b69b1d181864c8009b7a04f43e5d56350d1"},
        {64, "94eb5de4943613fd048dc93393ab06877405faa39c11f53e9386083339833e7e"},
        {65, "fc518669b6eb4b4dd91827ecacef86689c725bd5bab888fd3b26dbb196eec954"},
        {119, "b0dc41b1a384e2f1203f0351b38fbeaafceef577ce1191d5bfc25da39f721eae"},
        {120, "5df24dd802ac26132ce608dcb5f09841eef039ee0f152acf98d26d17fe4e88e6"},
        {1000, "57799de80e3dd6e2ac4d40c41a150d1662f7f87d0d994776a2fdc37c39b0ea4e"},
        {4099, "4e4612db461cd8818cf62dda8aa32e5c93bd60d59c3df5ef3b928909b840695e"},
    };
    for (const auto& c : cases) EXPECT_EQ(Of(Pattern(c.size)), c.digest) << c.size << " bytes";
}

// A message given in two pieces, cut anywhere, has the digest of the whole; Final starts anew.
TEST_P(Sha256Engines, PiecesGiveTheDigestOfTheWhole)
{
    const std::string message = Pattern(300);
    const std::string whole = Of(message);
    Sha256 sha(GetParam());
    // The same object is reused for every cut, so Final must leave it ready for a new message;
    // cuts 0 and 300 also pass an empty piece.
    for (std::size_t cut = 0; cut <= message.size(); ++cut) {
        sha.Update(message.data(), cut);
        sha.Update(message.data() + cut, message.size() - cut);
        EXPECT_EQ(Hex(sha.Final()), whole) << "cut at " << cut;
    }
    // 300 updates of one byte each fill every position within a block one at a time.
    for (std::size_t at = 0; at < message.size(); ++at) sha.Update(message.data() + at, 1);
    EXPECT_EQ(Hex(sha.Final()), whole) << "byte by byte";
}

std::string EngineName(const ::testing::TestParamInfo<Sha256Engine>& engine)
{
    // The names become the test-name suffixes; Automatic breaks out to the return after the
    // switch.
    switch (engine.param) {
    case Sha256Engine::Portable: return "Portable";
    case Sha256Engine::ShaExtensions: return "ShaExtensions";
    case Sha256Engine::Automatic: break;
    }
    return "Automatic";
}

INSTANTIATE_TEST_SUITE_P(EachEngine, Sha256Engines,
                         ::testing::Values(Sha256Engine::Portable, Sha256Engine::ShaExtensions, Sha256Engine::Automatic),
                         EngineName);

// Every engine this processor runs agrees on every length across four blocks.
TEST(Sha256, EnginesAgreeOnEveryLength)
{
    // engines.front() is Portable, the engine every other engine is compared with.
    const std::vector<Sha256Engine> engines = EnginesOfThisProcessor();
    const std::string message = Pattern(260);
    // Each size from 0 to 260 bytes is hashed by every engine and compared with Portable's digest.
    for (std::size_t size = 0; size <= message.size(); ++size) {
        const std::string first = Hex(Sha256Of(message.data(), size, engines.front()));
        for (Sha256Engine engine : engines)
            EXPECT_EQ(Hex(Sha256Of(message.data(), size, engine)), first) << size << " bytes";
    }
}

} // namespace
