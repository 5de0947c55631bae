// The program's own file, opened once and held: read through from any thread, and neither
// renamed, deleted nor written by anyone else while it is held.
#include "platform/program_file.h"
#include "platform/resource_file.h"
#include "platform/resources.h"
#include "tests/support/test_folder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

std::wstring OwnPath()
{
    wchar_t path[1024];
    DWORD length = GetModuleFileNameW(nullptr, path, ARRAYSIZE(path));
    return std::wstring(path, length);
}

TEST(ProgramFile, ReadsTheFileTheProgramWasStartedFrom)
{
    ASSERT_TRUE(platform::OpenProgramFile());
    EXPECT_TRUE(platform::OpenProgramFile()) << "a second call keeps the same handle";
    char header[2] = {};
    ASSERT_TRUE(platform::ReadProgramFile(0, header, sizeof header));
    EXPECT_EQ(std::string(header, 2), "MZ");
    // The resource's bytes at its place in the file, as the loader mapped them.
    platform::ResourceBytes bytes;
    ASSERT_TRUE(platform::FindOwnResource(5000, "IMV", &bytes));
    platform::ResourceFileReader reader;
    std::string read;
    ASSERT_TRUE(reader.Read(bytes, [&](const void* data, std::uint32_t size) {
        read.append(static_cast<const char*>(data), size);
        return true;
    }));
    EXPECT_EQ(read, std::string(static_cast<const char*>(bytes.data), bytes.size));
    char beyond[16];
    EXPECT_FALSE(platform::ReadProgramFile(0xFFFFFFF0ull, beyond, sizeof beyond)) << "past the file's end";
}

// Another open with write or delete access is refused, so nobody can rename it, delete it or
// write into it while the program runs; readers may still open it.
TEST(ProgramFile, NobodyCanRenameDeleteOrWriteItWhileHeld)
{
    ASSERT_TRUE(platform::OpenProgramFile());
    const std::wstring own = OwnPath();
    TestFolder folder("program-file");
    std::wstring elsewhere(folder.Path().begin(), folder.Path().end());
    elsewhere += L"\\moved.exe";
    EXPECT_FALSE(MoveFileExW(own.c_str(), elsewhere.c_str(), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(DeleteFileW(own.c_str()));
    const struct {
        const char* what;
        DWORD access;
        bool opens;
    } cases[] = {
        {"write", GENERIC_WRITE, false},
        {"delete", DELETE, false},
        {"read", GENERIC_READ, true},
    };
    for (const auto& c : cases) {
        HANDLE other = CreateFileW(own.c_str(), c.access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(other != INVALID_HANDLE_VALUE, c.opens) << c.what;
        if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
        else EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << c.what;
    }
}

// Threads reading different places in turn each get their own bytes.
TEST(ProgramFile, ThreadsReadingAtOnceEachGetTheirBytes)
{
    platform::ResourceBytes large;
    ASSERT_TRUE(platform::FindOwnResource(5001, "IMV", &large));
    ASSERT_GT(large.size, 2 * platform::kResourceChunkSize);
    const std::string expected(static_cast<const char*>(large.data), large.size);
    std::vector<std::string> results(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&, t] {
            platform::ResourceFileReader reader;
            for (int round = 0; round < 8; ++round) {
                std::string read;
                if (!reader.Read(large, [&](const void* data, std::uint32_t size) {
                        read.append(static_cast<const char*>(data), size);
                        return true;
                    }))
                    return;
                if (read != expected) return;
            }
            results[t] = "whole";
        });
    for (std::thread& thread : threads) thread.join();
    for (const std::string& result : results) EXPECT_EQ(result, "whole");
}

} // namespace
