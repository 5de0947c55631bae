// Faults around the real setup.exe, each in a fresh prefix (D: is the prefix's drive_d): a drive
// that fills up, a setup ended during its extraction, two setups at once, and collectors that
// hang, crash or are missing. Nothing may be lost, and every run ends as a silent run does.
#include "engine/payload.h"
#include "tests/e2e/install_checks.h"
#include "tests/support/expected_install.h"
#include "tests/support/installed_state.h"
#include "tests/support/setup_run.h"
#include "tests/support/stub_log.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Fault : public ::testing::Test {
protected:
    void SetUp() override { ClearStarts(); SetStubLog(kStubLog); }
    static void ClearStarts() { DeleteFileA(kStubLog); }
    static std::vector<StubStart> Starts() { return ReadStubLog(kStubLog); }
};

// tests/e2e/fixtures/Fault.FullDriveEndsTheInstallAndASecondRunCompletesIt.sh mounts a 32 MiB
// tmpfs as E: and fills 22 MiB of it with E:\ballast.bin: the 22 MB client runs out of space
// partway through. A first install that cannot finish leaves nothing: no file, no folder, no
// registry entry, no shortcut.
TEST_F(Fault, FullDriveEndsTheInstallAndASecondRunCompletesIt)
{
    if (!FileExists("E:\\ballast.bin")) GTEST_SKIP() << "no small drive E: (the fixture could not mount a tmpfs)";
    ULARGE_INTEGER free = {};
    ASSERT_TRUE(GetDiskFreeSpaceExA("E:\\", nullptr, nullptr, &free));
    ASSERT_LT(free.QuadPart, 12ull << 20);

    ASSERT_EQ(RunSetup("/verysilent x E:\\mv\\client"), 3) << "the install ran and is not complete";
    EXPECT_FALSE(DirectoryExists("E:\\mv")) << "the folders the install made are gone again";
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA("E:\\*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    int names = 0;
    do names += std::string(data.cFileName) != "." && std::string(data.cFileName) != "..";
    while (FindNextFileA(find, &data));
    FindClose(find);
    EXPECT_EQ(names, 1) << "only the ballast is left on E:";
    ULARGE_INTEGER after = {};
    ASSERT_TRUE(GetDiskFreeSpaceExA("E:\\", nullptr, nullptr, &after));
    EXPECT_EQ(after.QuadPart, free.QuadPart);
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstallEntryKey));
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kVendorKey));
    for (const auto& shortcut : ExpectedShortcuts("E:\\mv\\client")) EXPECT_FALSE(FileExists(shortcut.link)) << shortcut.link;
    const std::string log = ReadWholeFile(kInstallLogFile);
    EXPECT_EQ(log.rfind("write file error 112 E:\\mv\\client\\", 0), 0u) << log;
    EXPECT_EQ(Starts().size(), 1u) << "no install report for an install that did not happen";

    ASSERT_TRUE(DeleteFileA("E:\\ballast.bin"));
    ASSERT_EQ(RunSetup("/verysilent x E:\\mv\\client"), 1);
    ExpectCompleteInstall("E:\\mv\\client");
    EXPECT_TRUE(ReadWholeFile("E:\\mv\\client\\uninstall.dat") == ExpectedUninstallData());
    ExpectRegistration("E:\\mv\\client");
}

// A first install ended while it writes the client's files leaves only its staging behind;
// run again, the setup removes that and leaves a complete, correct install.
TEST_F(Fault, SetupEndedDuringExtractionThenRunAgainCompletesTheInstall)
{
    const std::string stagedFile = "D:\\mv\\~mvstage00\\005"; // the sixth file, under its staged name
    bool caught = false;
    {
        StartedSetup setup("/verysilent x D:\\mv");
        ASSERT_TRUE(setup.Started());
        // 107 files take a second or more: the sixth is there long before the last.
        while (!FileExists(stagedFile) && setup.Running()) Sleep(1);
        caught = setup.Running();
        setup.Kill();
    }
    ASSERT_TRUE(caught) << "the setup was never ended during its extraction";
    EXPECT_FALSE(FileExists(InstalledFile("D:\\mv", 0))) << "nothing of the client is in place yet";

    ASSERT_EQ(RunSetup("/verysilent x D:\\mv"), 1);
    ExpectCompleteInstall("D:\\mv");
    EXPECT_TRUE(ReadWholeFile("D:\\mv\\uninstall.dat") == ExpectedUninstallData());
    ExpectRegistration("D:\\mv");
    for (const char* own : {"D:\\mv\\~mvstage00", "D:\\mv\\~mvback00", "D:\\mv\\~mvjournal.tmp"})
        EXPECT_FALSE(FileExists(own)) << own;
}

// Silent runs take no lock. Into two folders, both installs are whole; they write the one
// uninstall entry by turns, so each of its values is the one or the other install's.
TEST_F(Fault, TwoSetupsAtOnceIntoTwoFoldersBothComplete)
{
    StartedSetup first("/verysilent x D:\\mv1");
    StartedSetup second("/verysilent x D:\\mv2");
    EXPECT_EQ(first.Wait(), 1);
    EXPECT_EQ(second.Wait(), 1);
    for (const char* folder : {"D:\\mv1", "D:\\mv2"}) {
        ExpectCompleteInstall(folder);
        EXPECT_TRUE(ReadWholeFile(std::string(folder) + "\\uninstall.dat") == ExpectedUninstallData()) << folder;
    }
    auto values1 = ExpectedRegistration("D:\\mv1", false);
    auto values2 = ExpectedRegistration("D:\\mv2", false);
    for (std::size_t i = 0; i < values1.size(); ++i) {
        RegistryString stored = ReadRegistryString(HKEY_LOCAL_MACHINE, values1[i].key, values1[i].name);
        EXPECT_TRUE(stored.text == values1[i].data || stored.text == values2[i].data) << values1[i].name << ": " << stored.text;
    }
    EXPECT_EQ(Starts().size(), 4u) << "two start reports and two install reports";
}

// Into one folder, both end, and the folder holds one complete install: one setup holds the
// folder's journal while it installs, and the other, finding it held, changes nothing and says
// it could not install.
TEST_F(Fault, TwoSetupsAtOnceIntoOneFolderLeaveACompleteInstall)
{
    StartedSetup first("/verysilent x D:\\mv");
    StartedSetup second("/verysilent x D:\\mv");
    int firstStatus = first.Wait();
    int secondStatus = second.Wait();
    EXPECT_TRUE(firstStatus == 1 || firstStatus == 3) << firstStatus;
    EXPECT_TRUE(secondStatus == 1 || secondStatus == 3) << secondStatus;
    ExpectCompleteInstall("D:\\mv");
    EXPECT_TRUE(ReadWholeFile("D:\\mv\\uninstall.dat") == ExpectedUninstallData());
    ExpectRegistration("D:\\mv");
}

// The collector runs before the install and again after the extraction. One that hangs holds
// the setup 3000 ms each time and is left running; one that crashes at once holds nothing up.
TEST_F(Fault, CollectorsThatHangOrCrashHoldNothingUp)
{
    struct Case {
        const char* variable;
        const char* value;
        const char* folder;
        bool leftRunning;
    };
    const Case cases[] = {
        {"MOVANI_STUB_HANG_MS", "120000", "D:\\hang", true},
        {"MOVANI_STUB_CRASH", "1", "D:\\crash", false},
    };
    for (const auto& c : cases) {
        ClearStarts();
        SetEnvironmentVariableA(c.variable, c.value);
        int status = RunSetup(std::string("/verysilent x ") + c.folder);
        SetEnvironmentVariableA(c.variable, nullptr);
        EXPECT_EQ(status, 1) << c.variable;
        ExpectCompleteInstall(c.folder);
        ExpectRegistration(c.folder);
        auto starts = Starts();
        ASSERT_EQ(starts.size(), 2u) << c.variable;
        const std::string installed = std::string(c.folder) + "\\Tallyport.exe";
        EXPECT_EQ(starts[1].module, installed);
        EXPECT_EQ(IsProgramRunning(starts[0].module), c.leftRunning) << starts[0].module;
        EXPECT_EQ(IsProgramRunning(installed), c.leftRunning) << installed;
        EndProgram(starts[0].module);
        EndProgram(installed);
    }
}

} // namespace
