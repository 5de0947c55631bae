// setup.exe swapped on disk while it runs: another Windows process renames the running program's
// file and puts a changed copy under its name. The setup reads its payload only through the file
// it opened first thing, which it holds against renames, deletes and writes, and checks those
// bytes against the digest table the loader mapped: the rename is refused, or the install holds
// the started copy's bytes, or the run stops as a damaged copy; never the changed copy's bytes.
#include "driver/run_mode.h"
#include "tests/e2e/changed_copy.h"
#include "tests/e2e/install_checks.h"
#include "tests/support/setup_run.h"
#include "tests/support/stub_log.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

const char kSwapCopies[] = "C:\\copies";
const char kCopy[] = "C:\\copies\\setup.exe";
const char kAside[] = "C:\\copies\\setup.old";
const char kChanged[] = "C:\\copies\\changed.exe";
const char kSwapFolder[] = "D:\\mv";

class SwappedSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeleteFileA(kStubLog);
        SetStubLog(kStubLog);
        CreateDirectoryA(kSwapCopies, nullptr);
    }
    // A fresh copy of the setup under test at kCopy, and beside it the same with one byte of
    // mvcore.dll (IMV 5006) changed; with matchingTable its table entry is changed to match.
    void MakeCopies(bool matchingTable)
    {
        DeleteFileA(kCopy);
        DeleteFileA(kAside);
        ASSERT_TRUE(CopyFileA(SetupExe().c_str(), kCopy, FALSE));
        std::string changed = ChangedSetupBytes(SetupExe(), "IMV", 5006, 0.5, matchingTable);
        ASSERT_FALSE(changed.empty());
        ASSERT_TRUE(WriteWholeFile(kChanged, changed));
    }
    // What a process of the same user can do to a running program's file: rename it aside and
    // put the changed copy under its name. False, with the reason, when the rename is refused.
    bool Swap(DWORD* refusal)
    {
        if (!MoveFileExA(kCopy, kAside, 0)) {
            *refusal = GetLastError();
            return false;
        }
        EXPECT_TRUE(CopyFileA(kChanged, kCopy, FALSE));
        return true;
    }
    // Which way the case went, in its output: which one a system takes is its own affair.
    static void Report(const char* when, bool swapped, DWORD refusal)
    {
        if (swapped)
            std::printf("swap %s: the rename was allowed\n", when);
        else
            std::printf("swap %s: the rename was refused (error %lu)\n", when, static_cast<unsigned long>(refusal));
    }
    static bool WaitForStartReport()
    {
        for (int waited = 0; waited < 60000; waited += 20) {
            if (!ReadStubLog(kStubLog).empty()) return true;
            Sleep(20);
        }
        return false;
    }
};

// During the pause after the start report (the damaged-copy check is done, nothing extracted).
TEST_F(SwappedSetup, RenamedDuringThePauseInstallsTheStartedCopysBytes)
{
    MakeCopies(false);
    StartedSetup setup(std::string("/verysilent x ") + kSwapFolder, kCopy);
    ASSERT_TRUE(setup.Started());
    ASSERT_TRUE(WaitForStartReport());
    DWORD refusal = 0;
    const bool swapped = Swap(&refusal);
    if (!swapped) {
        // Held: neither renamed nor written in place.
        EXPECT_EQ(refusal, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        HANDLE write = CreateFileA(kCopy, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(write, INVALID_HANDLE_VALUE) << "the running setup's file opened for writing";
        if (write != INVALID_HANDLE_VALUE) CloseHandle(write);
    }
    Report("during the pause", swapped, refusal);
    ASSERT_EQ(setup.Wait(), kExitStatusAfterRun);
    ExpectCompleteInstall(kSwapFolder); // the payload folder's bytes: mvcore.dll as started, not changed
    EXPECT_EQ(ReadStubLog(kStubLog).size(), 2u) << "the start and install reports";
}

// Before any of the setup's code has run (started suspended), so before it opens its own file:
// the file it then finds under its name is the changed copy, whose bytes do not match the table
// the loader mapped. The run stops as a damaged copy, even when the changed copy carries a
// table of its own that matches its bytes.
TEST_F(SwappedSetup, SwappedBeforeItOpensItselfEndsWithFour)
{
    for (bool matchingTable : {false, true}) {
        SCOPED_TRACE(matchingTable ? "the changed copy's table matches it" : "one byte changed");
        MakeCopies(matchingTable);
        StartedSetup setup(std::string("/verysilent x ") + kSwapFolder, kCopy, "", StartedSetup::Start::Suspended);
        ASSERT_TRUE(setup.Started());
        DWORD refusal = 0;
        const bool swapped = Swap(&refusal);
        ASSERT_TRUE(setup.Resume());
        const int status = setup.Wait();
        Report(matchingTable ? "before it ran, the changed copy's table matching it" : "before it ran", swapped, refusal);
        if (swapped) {
            EXPECT_EQ(status, kExitStatusDamagedCopy);
            EXPECT_FALSE(DirectoryExists(kSwapFolder));
            EXPECT_TRUE(ReadStubLog(kStubLog).empty()) << "no report is sent";
        } else {
            // Held before it ran: it installs the bytes it was started with.
            EXPECT_EQ(status, kExitStatusAfterRun) << "rename refused with " << refusal;
            ExpectCompleteInstall(kSwapFolder);
        }
    }
}

} // namespace
