// A copy of setup.exe damaged in transfer, one byte changed inside a resource it carries, is
// refused in both modes: it sends, deletes and creates nothing, and ends with status 4. The
// outside check of each case (tests/e2e/outside/DamagedCopy.*.allow) allows only the copies the
// test makes. An intact copy installs as before.
#include "driver/run_mode.h"
#include "engine/edition.h"
#include "tests/e2e/changed_copy.h"
#include "tests/e2e/install_checks.h"
#include "tests/support/process_windows.h"
#include "tests/support/running_program.h"
#include "tests/support/setup_build.h"
#include "tests/support/setup_run.h"
#include "tests/support/stub_log.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

const char kCopies[] = "C:\\copies";

struct Damage {
    const char* what;
    const char* type;
    WORD id;
    double where; // the fraction of the resource's size at which the byte is changed
};

const Damage kDamages[] = {
    {"the middle of mvcore.dll, the largest payload file", "IMV", 5006, 0.5},
    {"the first byte of the client program", "IMV", 5000, 0.0},
    {"the last byte of the last payload file", "IMV", 5106, 1.0},
    {"the carried collector", "EXE", 3001, 0.25},
};

// A copy of setup.exe in C:\copies, with the byte at that place of that resource inverted.
std::string MakeDamagedCopy(const Damage& damage, int number)
{
    CreateDirectoryA(kCopies, nullptr);
    std::string file = ChangedSetupBytes(SetupExe(), damage.type, damage.id, damage.where);
    EXPECT_FALSE(file.empty()) << damage.what;
    std::string path = std::string(kCopies) + "\\damaged" + std::to_string(number) + ".exe";
    EXPECT_TRUE(WriteWholeFile(path, file));
    return path;
}

class DamagedCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeleteFileA(kStubLog);
        SetStubLog(kStubLog);
    }
    // What no refused run may leave: a report sent, a collector written, an install folder.
    void ExpectNothingDone()
    {
        EXPECT_TRUE(ReadStubLog(kStubLog).empty()) << "no report is sent";
        EXPECT_EQ(TempCollectorCount(), 0) << "no collector is written";
        EXPECT_FALSE(DirectoryExists(DefaultInstallFolder()));
        EXPECT_FALSE(DirectoryExists("D:\\mv"));
    }
};

TEST_F(DamagedCopy, SilentRunsEndWithFourAndChangeNothing)
{
    static_assert(kExitStatusDamagedCopy == 4);
    int number = 0;
    for (const Damage& damage : kDamages) {
        std::string copy = MakeDamagedCopy(damage, number++);
        for (const char* arguments : {"/verysilent", "/verysilent x D:\\mv"}) {
            StartedSetup setup(arguments, copy);
            ASSERT_TRUE(setup.Started()) << copy;
            EXPECT_EQ(setup.Wait(), kExitStatusDamagedCopy) << damage.what << ", " << arguments;
        }
    }
    ExpectNothingDone();
}

// A copy built without one payload resource and its table entry (tests/setup_without_collector.exe
// lacks the IMV resource of Tallyport.exe): the program checks every resource it must carry, not
// only those its table names, so this copy is damaged as well.
TEST_F(DamagedCopy, ACopyLackingAPayloadResourceEndsWithFour)
{
    const std::string copy = BuildDir() + "\\tests\\setup_without_collector.exe";
    for (const char* arguments : {"/verysilent", "/verysilent x D:\\mv"}) {
        StartedSetup setup(arguments, copy);
        ASSERT_TRUE(setup.Started()) << copy;
        EXPECT_EQ(setup.Wait(), kExitStatusDamagedCopy) << arguments;
    }
    ExpectNothingDone();
}

// Instead of the welcome page, the product's one-button notice; its OK ends the run with 4.
TEST_F(DamagedCopy, WizardTellsTheUserAndEndsWithFour)
{
    RunningProgram setup(MakeDamagedCopy(kDamages[0], 0));
    ASSERT_TRUE(setup.Started());
    HWND notice = WaitForAnyWindowOf(setup.Id());
    ASSERT_NE(notice, nullptr);
    std::string text = ChildTexts(notice);
    EXPECT_NE(text.find("安装包已损坏\n请重新下载安装包"), std::string::npos) << text;
    EXPECT_TRUE(VisibleWindowsOf(setup.Id(), EditionConstants::windowTitle).empty()) << "no page";
    EXPECT_FALSE(setup.Ended(500)) << "the notice waits for the user";
    PostMessageA(notice, WM_LBUTTONUP, 0, IDOK);
    DWORD status = 99;
    ASSERT_TRUE(setup.Ended(10000, &status));
    EXPECT_EQ(status, static_cast<DWORD>(kExitStatusDamagedCopy));
    ExpectNothingDone();
}

TEST_F(DamagedCopy, IntactCopyInstallsAsBefore)
{
    CreateDirectoryA(kCopies, nullptr);
    std::string copy = std::string(kCopies) + "\\setup.exe";
    ASSERT_TRUE(CopyFileA(SetupExe().c_str(), copy.c_str(), FALSE));
    StartedSetup setup("/verysilent x D:\\mv", copy);
    ASSERT_TRUE(setup.Started());
    ASSERT_EQ(setup.Wait(), kExitStatusAfterRun);
    ExpectCompleteInstall("D:\\mv");
    ExpectRegistration("D:\\mv");
    EXPECT_EQ(ReadStubLog(kStubLog).size(), 2u) << "the start and install reports";
}

} // namespace
