#include "engine/file_helpers.h"
#include "engine/usage_reports.h"
#include "tests/support/stub_log.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

namespace {

const char kTestEntry[] = "first payload entry"; // resource IMV 5000 of the test program

TEST(WriteResourceToFile, WritesTheWholeResourceOverAnOlderFile)
{
    TestFolder folder("resource");
    std::string path = folder / "entry.dat";
    ASSERT_TRUE(WriteWholeFile(path, std::string(1000, 'o')));
    EXPECT_TRUE(WriteResourceToFile(5000, "IMV", path.c_str()));
    EXPECT_EQ(ReadWholeFile(path), kTestEntry);
}

TEST(WriteResourceToFile, MissingResourceLeavesAnEmptyFile)
{
    TestFolder folder("missing-resource");
    std::string path = folder / "missing.dat";
    ASSERT_TRUE(WriteWholeFile(path, "old content"));
    EXPECT_TRUE(WriteResourceToFile(5999, "IMV", path.c_str()));
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(ReadWholeFile(path), "");
}

TEST(WriteResourceToFile, FileInUseKeepsItsContent)
{
    TestFolder folder("in-use");
    std::string path = folder / "locked.dat";
    ASSERT_TRUE(WriteWholeFile(path, "old content"));
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WriteResourceToFile(5000, "IMV", path.c_str()));
    CloseHandle(held);
    EXPECT_EQ(ReadWholeFile(path), "old content");
    EXPECT_FALSE(WriteResourceToFile(5000, "IMV", (folder / "no-such-folder\\x.dat").c_str()));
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
