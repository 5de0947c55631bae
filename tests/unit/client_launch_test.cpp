/*
 * Tests how the client and icon-animation programs are started. The pure helpers are tested first:
 * the program-name choice and command building under a fixed buffer size. StartRetrying's retry
 * policy is tested with injected start and pause functions, so nothing really sleeps. The
 * ClientLaunch fixture writes one stub program under each expected name into a temporary folder
 * and sends the stub's start records to a log. It also puts that folder into installState. The
 * tests then read the log to see which module started, in which folder and with what command line.
 */
#include "engine/client_launch.h"
#include "engine/file_helpers.h"
#include "engine/program_start.h"
#include "engine/usage_reports.h"
#include "tests/support/stub_log.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace {

// Both answers of the system check: this 64-bit test program can never be a WOW64 process.
TEST(IconAnimation, CommandForEachKindOfSystem)
{
    EXPECT_STREQ(ChooseIconAnimationProgram(false), "RIRodud.exe");
    EXPECT_STREQ(ChooseIconAnimationProgram(true), "RIRodud64.exe");
    char command[kIconAnimationCommandSize];
    ASSERT_TRUE(BuildIconAnimationCommand(command, "C:\\Program Files\\movani4826_pwke", false));
    EXPECT_STREQ(command, "\"C:\\Program Files\\movani4826_pwke\\RIRodud.exe\" -install_icon_animation 莫瓦_Ondravel专版");
    ASSERT_TRUE(BuildIconAnimationCommand(command, "C:\\Program Files\\movani4826_pwke", true));
    EXPECT_STREQ(command, "\"C:\\Program Files\\movani4826_pwke\\RIRodud64.exe\" -install_icon_animation 莫瓦_Ondravel专版");

    std::string folder = "D:\\" + std::string(250, 'f'); // 253 characters: 309 with RIRodud.exe, 311 with RIRodud64.exe
    EXPECT_TRUE(BuildIconAnimationCommand(command, folder.c_str(), false));
    EXPECT_EQ(std::strlen(command), 309u);
    std::strcpy(command, "untouched");
    // The 64-bit name makes the command two characters longer, and that build is refused. The
    // check below expects the buffer to be left exactly as it was.
    EXPECT_FALSE(BuildIconAnimationCommand(command, folder.c_str(), true));
    EXPECT_STREQ(command, "untouched");
}

// A refused start is tried again while the refusal may pass; a program that is not there is not.
TEST(ProgramStart, RefusedStartsAreTriedAgainUntilOneSucceedsOrTheTriesRunOut)
{
    // Each case fixes how many tries fail and with which last-error code, plus the expected
    // outcome and try count.
    struct Case {
        int failures;  // tries that fail before one succeeds (kStartTries or more: none succeeds)
        DWORD error;   // the last-error code of each failed try
        bool started;
        int tries;
    };
    const Case cases[] = {
        {0, 0, true, 1},
        {2, ERROR_SHARING_VIOLATION, true, 3},
        {kStartTries - 1, ERROR_ACCESS_DENIED, true, kStartTries},
        {kStartTries, ERROR_ACCESS_DENIED, false, kStartTries},
        {kStartTries, ERROR_FILE_NOT_FOUND, false, 1},
        {kStartTries, ERROR_PATH_NOT_FOUND, false, 1},
    };
    for (const Case& c : cases) {
        int tries = 0;
        std::uint32_t paused = 0;
        bool started = StartRetrying(
            [&] {
                // Each call counts as a try. With {2, ERROR_SHARING_VIOLATION}, calls 1 and 2 fail
                // and call 3 succeeds. That gives 3 tries and two pauses.
                if (++tries > c.failures) return true;
                // The last-error code is what StartRetrying reads to decide whether another try is
                // worth making. File- and path-not-found stop after the first try.
                SetLastError(c.error);
                return false;
            },
            [&](std::uint32_t ms) { paused += ms; });
        EXPECT_EQ(started, c.started) << c.failures << " failures with error " << c.error;
        EXPECT_EQ(tries, c.tries) << c.failures << " failures with error " << c.error;
        EXPECT_EQ(paused, (c.tries - 1) * kStartRetryPauseMs) << "a pause between tries, none after the last";
    }
}

class ClientLaunch : public ::testing::Test {
protected:
    ClientLaunch() : folder_("client launch") {}
    void SetUp() override
    {
        // The same stub resource is written under all three program names, so any of them records
        // its start in the stub log.
        for (const char* program : {"movani.exe", "RIRodud.exe", "RIRodud64.exe"})
            ASSERT_TRUE(WriteResourceToFile(kCollectorResourceId, kCollectorResourceType, (folder_ / program).c_str()));
        SetStubLog(folder_ / "stub.log");
        std::strcpy(installState.installDir, folder_.Path().c_str());
    }
    void TearDown() override
    {
        SetStubLog("");
        // Install state is reset so that later tests do not see this test's temporary folder.
        ResetInstallState();
    }
    // The client is not waited for: its start shows in the log a moment later.
    std::vector<StubStart> WaitForStarts(std::size_t count)
    {
        // Polls for up to 200 × 50 ms, about 10 s, until the log holds at least count starts.
        for (int i = 0; i < 200 && ReadStubLog(folder_ / "stub.log").size() < count; ++i) Sleep(50);
        return ReadStubLog(folder_ / "stub.log");
    }
    TestFolder folder_;
};

TEST_F(ClientLaunch, ClientStartsInTheSetupsCurrentFolder)
{
    // The trailing backslash checks that the joined path still comes out single-separated. The
    // check below confirms that installDir itself is left as it is.
    std::strcat(installState.installDir, "\\");
    EXPECT_TRUE(LaunchClient("movani.exe"));
    auto starts = WaitForStarts(1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].module, folder_ / "movani.exe");
    char current[MAX_PATH];
    GetCurrentDirectoryA(sizeof current, current);
    // The client starts in the test program's own current folder, not in the install folder.
    EXPECT_EQ(starts[0].currentDir, current);
    EXPECT_STREQ(installState.installDir, (folder_.Path() + "\\").c_str()) << "the folder itself is not changed";

    EXPECT_FALSE(LaunchClient("missing.exe"));
}

// A freshly written client held for a moment (as an on-access scanner holds a new file) still starts.
TEST_F(ClientLaunch, ClientHeldForAMomentStillStarts)
{
    std::string program = folder_ / "movani.exe";
    // Share mode 0 opens the file exclusively, so starting it fails until the handle is closed.
    HANDLE held = CreateFileA(program.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ASSERT_FALSE(platform::StartProgram(program.c_str())) << "a held program must refuse a plain start";
    // The handle is released after 800 ms on another thread while LaunchClient is still retrying.
    std::thread release([held] {
        Sleep(800);
        CloseHandle(held);
    });
    bool started = LaunchClient("movani.exe");
    release.join();
    EXPECT_TRUE(started);
    auto starts = WaitForStarts(1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].module, program);
}

TEST_F(ClientLaunch, IconAnimationRunsThe32BitProgramOutsideWow64)
{
    // RunIconAnimation waits for its program, so the log is read once without polling.
    RunIconAnimation();
    auto starts = ReadStubLog(folder_ / "stub.log");
    ASSERT_EQ(starts.size(), 1u) << "waited for";
    EXPECT_EQ(starts[0].module, folder_ / "RIRodud.exe");
    std::string program = folder_ / "RIRodud.exe";
    EXPECT_EQ(starts[0].commandLine, '"' + program + "\" -install_icon_animation 莫瓦_Ondravel专版");
}

} // namespace
