#include "engine/file_helpers.h"
#include "engine/usage_reports.h"
#include "platform/resource_file.h"
#include "platform/resources.h"
#include "tests/support/stub_log.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kTestEntry[] = "first payload entry"; // resource IMV 5000 of the test program

// Resource IMV 5001 of the test program: two chunks and part of a third, byte i being this.
const std::size_t kLargeEntrySize = 2 * platform::kResourceChunkSize + 75713;
std::string LargeEntry()
{
    std::string bytes(kLargeEntrySize, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) % 251);
    return bytes;
}

TEST(WriteResourceToFile, WritesTheWholeResourceOverAnOlderFile)
{
    TestFolder folder("resource");
    std::string path = folder / "entry.dat";
    ASSERT_TRUE(WriteWholeFile(path, std::string(1000, 'o')));
    EXPECT_TRUE(WriteResourceToFile(5000, "IMV", path.c_str()));
    EXPECT_EQ(ReadWholeFile(path), kTestEntry);
}

// Each resource whole, through one reader for the run and through one of its own, whatever its
// size against the chunk the bytes move in; an older, longer file is cut to the new size.
TEST(WriteResourceToFile, WritesEachResourceWholeThroughOneReaderOrItsOwn)
{
    ASSERT_EQ(platform::kResourceChunkSize, 256u * 1024u);
    struct Case {
        std::uint16_t id;
        std::string bytes;
    } cases[] = {{5000, kTestEntry}, {5001, LargeEntry()}, {5000, kTestEntry}, {5001, LargeEntry()}};
    TestFolder folder("resource-run");
    platform::ResourceFileReader reader;
    int n = 0;
    for (const Case& c : cases) {
        platform::ResourceBytes bytes;
        ASSERT_TRUE(platform::FindOwnResource(c.id, "IMV", &bytes));
        EXPECT_TRUE(reader.ReadsFromProgramFile(bytes)) << "read from the file, not the mapped image";
        for (bool shared : {true, false}) {
            SCOPED_TRACE(std::to_string(c.id) + (shared ? " shared" : " own"));
            std::string path = folder / ("entry" + std::to_string(n++) + ".dat");
            ASSERT_TRUE(WriteWholeFile(path, std::string(kLargeEntrySize + 4096, 'o')));
            EXPECT_TRUE(shared ? WriteResourceToFile(c.id, "IMV", path.c_str(), reader)
                               : WriteResourceToFile(c.id, "IMV", path.c_str()));
            EXPECT_TRUE(ReadWholeFile(path) == c.bytes);
        }
    }
}

// Where a resource's bytes lie in the program's file: only where the section stores them as
// they are mapped.
TEST(SectionFileOffset, FindsBytesOnlyInTheStoredPartOfTheSection)
{
    const platform::ImageSection section = {0x10000, 0x3000, 0x8000, 0x2000}; // the last 0x1000 zero-filled
    struct Case {
        std::uint32_t rva, size;
        bool found;
        std::uint64_t offset;
    } cases[] = {
        {0x10000, 0x10, true, 0x8000},    // at the start
        {0x10123, 0x100, true, 0x8123},   // inside
        {0x11F00, 0x100, true, 0x9F00},   // ending where the stored bytes end
        {0x11F00, 0x101, false, 0},       // one byte into the zero-filled part
        {0x12000, 0x0, true, 0xA000},     // empty, right at the end of the stored part
        {0x12800, 0x10, false, 0},        // in the zero-filled part
        {0x0FFF0, 0x20, false, 0},        // starting before the section
        {0x13000, 0x10, false, 0},        // after it
        {0x10000, 0xFFFFFFFF, false, 0},  // a size that would wrap around
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rva);
        std::uint64_t offset = 0;
        EXPECT_EQ(platform::SectionFileOffset(section, c.rva, c.size, &offset), c.found);
        if (c.found) {
            EXPECT_EQ(offset, c.offset);
        }
    }
    std::uint64_t offset = 0;
    EXPECT_FALSE(platform::SectionFileOffset({0x10000, 0x3000, 0x8100, 0x2000}, 0x10000, 0x10, &offset))
        << "stored bytes off a 512-byte boundary: the loader maps them from elsewhere";
    EXPECT_TRUE(platform::SectionFileOffset({0x10000, 0, 0x8000, 0x2000}, 0x11000, 0x1000, &offset))
        << "no size in memory: the stored size stands for it";
    EXPECT_EQ(offset, 0x9000u);
    EXPECT_TRUE(platform::SectionFileOffset({0x10000, 0x1800, 0x8000, 0x2000}, 0x11000, 0x800, &offset))
        << "stored bytes beyond the size in memory are only padding";
    EXPECT_FALSE(platform::SectionFileOffset({0x10000, 0x1800, 0x8000, 0x2000}, 0x11000, 0x801, &offset));
}

// A resource the program does not carry is not a file written: the call fails with its code,
// creates nothing, and an older file under the name keeps its content.
TEST(WriteResourceToFile, MissingResourceWritesNothingAndFails)
{
    TestFolder folder("missing-resource");
    const std::string older = folder / "missing.dat", absent = folder / "absent.dat";
    ASSERT_TRUE(WriteWholeFile(older, "old content"));
    for (const std::string& path : {older, absent}) {
        std::int32_t error = 0;
        EXPECT_FALSE(WriteResourceToFile(5999, "IMV", path.c_str(), &error)) << path;
        EXPECT_EQ(error, ERROR_RESOURCE_NAME_NOT_FOUND) << path;
    }
    EXPECT_EQ(ReadWholeFile(older), "old content");
    EXPECT_FALSE(FileExists(absent));
}

// What cannot be replaced keeps its content, and the caller gets the reason.
TEST(WriteResourceToFile, HeldReadOnlyOrUnreachableFilesKeepTheirContentAndGiveTheCode)
{
    TestFolder folder("in-use");
    std::string held = folder / "locked.dat";
    std::string readOnly = folder / "readonly.dat";
    ASSERT_TRUE(WriteWholeFile(held, "old content"));
    ASSERT_TRUE(WriteWholeFile(readOnly, "read-only content"));
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    HANDLE holder = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    struct Case {
        std::string path;
        std::int32_t error;
    } cases[] = {
        {held, ERROR_ACCESS_DENIED}, // the name cannot be taken over while the file is open
        {readOnly, ERROR_ACCESS_DENIED},
        {folder / "no-such-folder\\x.dat", ERROR_PATH_NOT_FOUND},
        {folder.Path(), ERROR_ACCESS_DENIED}, // a folder under the name
    };
    for (const Case& c : cases) {
        std::int32_t error = 0;
        EXPECT_FALSE(WriteResourceToFile(5000, "IMV", c.path.c_str(), &error)) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
    }
    CloseHandle(holder);
    EXPECT_EQ(ReadWholeFile(held), "old content");
    EXPECT_EQ(ReadWholeFile(readOnly), "read-only content");
    EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"locked.dat", "readonly.dat"}));
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A hard link under the name is another name of a file elsewhere: the name gets a new file of
// its own, and the file elsewhere keeps its content.
TEST(WriteResourceToFile, AHardLinkUnderTheNameIsReplacedNotWrittenThrough)
{
    TestFolder folder("hard-link");
    std::string outside = folder / "outside.dat";
    std::string name = folder / "movani.exe";
    ASSERT_TRUE(WriteWholeFile(outside, "outside content"));
    ASSERT_TRUE(CreateHardLinkA(name.c_str(), outside.c_str(), nullptr));
    ASSERT_EQ(ReadWholeFile(name), "outside content");
    EXPECT_TRUE(WriteResourceToFile(5000, "IMV", name.c_str()));
    EXPECT_EQ(ReadWholeFile(name), kTestEntry);
    EXPECT_EQ(ReadWholeFile(outside), "outside content");
    EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"movani.exe", "outside.dat"}));
}

TEST(RemoveTree, RemovesEverythingItCanAndKeepsReadOnlyFiles)
{
    TestFolder folder("tree");
    std::string tree = folder / "config";
    CreateDirectoryA(tree.c_str(), nullptr);
    CreateDirectoryA((tree + "\\deep").c_str(), nullptr);
    CreateDirectoryA((tree + "\\deep\\deeper").c_str(), nullptr);
    WriteWholeFile(tree + "\\a.cfg", "a");
    WriteWholeFile(tree + "\\deep\\deeper\\b.cfg", "b");
    RemoveTree((tree + "/").c_str());
    EXPECT_FALSE(DirectoryExists(tree));

    std::string kept = folder / "log";
    CreateDirectoryA(kept.c_str(), nullptr);
    CreateDirectoryA((kept + "\\old").c_str(), nullptr);
    WriteWholeFile(kept + "\\old\\gone.log", "x");
    WriteWholeFile(kept + "\\readonly.log", "keep me");
    SetFileAttributesA((kept + "\\readonly.log").c_str(), FILE_ATTRIBUTE_READONLY);
    RemoveTree(kept.c_str());
    EXPECT_EQ(ReadWholeFile(kept + "\\readonly.log"), "keep me");
    EXPECT_FALSE(DirectoryExists(kept + "\\old"));
    SetFileAttributesA((kept + "\\readonly.log").c_str(), FILE_ATTRIBUTE_NORMAL);

    RemoveTree((folder / "never-existed").c_str()); // nothing to list: nothing happens
    EXPECT_TRUE(DirectoryExists(folder.Path()));
}

// The carried collector, written out so that tests can start it under a name of their own.
std::string WriteCollector(const std::string& path)
{
    EXPECT_TRUE(WriteResourceToFile(kCollectorResourceId, kCollectorResourceType, path.c_str()));
    return path;
}

TEST(RunAndWait, ReturnsWhenTheProgramEndsAndLeavesAHungOneRunning)
{
    TestFolder folder("run-and-wait");
    SetStubLog(folder / "stub.log");
    std::string quick = WriteCollector(folder / "quick-collector.exe");
    RunAndWait(("\"" + quick + "\" quick").c_str());
    ASSERT_EQ(ReadStubLog(folder / "stub.log").size(), 1u);
    EXPECT_FALSE(IsProgramRunning(quick));

    std::string hung = WriteCollector(folder / "hung-collector.exe");
    SetEnvironmentVariableA("MOVANI_STUB_HANG_MS", "8000");
    RunAndWait(("\"" + hung + "\" hung").c_str());
    SetEnvironmentVariableA("MOVANI_STUB_HANG_MS", nullptr);
    EXPECT_TRUE(IsProgramRunning(hung)) << "a program past its 3000 ms is left running";
    EXPECT_EQ(ReadStubLog(folder / "stub.log").size(), 2u);
    EndProgram(hung);

    RunAndWait("\"C:\\no such program.exe\" x"); // cannot start: returns at once, nothing thrown
    SetStubLog("");
}

} // namespace
