// The real setup.exe, run silently in a fresh prefix (D: is the prefix's drive_d).
#include "engine/payload.h"
#include "tests/support/setup_run.h"
#include "tests/support/stub_log.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char kDefaultFolder[] = "C:\\Program Files\\movani4826_pwke";
const char kStubLog[] = "C:\\stub.log";

std::string Backslashed(std::string path)
{
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::string PayloadFile(int i) { return BuildDir() + "\\payload\\" + Backslashed(PayloadCatalogue.slots[i]); }
std::string InstalledFile(const std::string& folder, int i) { return folder + "\\" + Backslashed(PayloadCatalogue.slots[i]); }

// Every catalogue file is installed with the payload's exact bytes, except those named in `except`.
void ExpectCompleteInstall(const std::string& folder, const std::string& except = "")
{
    ASSERT_EQ(PayloadCatalogue.count, 107);
    int same = 0;
    for (int i = 0; i < PayloadCatalogue.count; ++i) {
        if (except == PayloadCatalogue.slots[i]) continue;
        ASSERT_TRUE(FileExists(PayloadFile(i))) << PayloadFile(i);
        EXPECT_TRUE(ReadWholeFile(InstalledFile(folder, i)) == ReadWholeFile(PayloadFile(i))) << PayloadCatalogue.slots[i];
        ++same;
    }
    EXPECT_EQ(same, except.empty() ? 107 : 106);
}

class SilentInstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeleteFileA(kStubLog);
        SetStubLog(kStubLog);
    }
    std::vector<StubStart> Starts() { return ReadStubLog(kStubLog); }
};

TEST_F(SilentInstall, DefaultFolderGetsEveryFileAndBothReports)
{
    ASSERT_EQ(RunSetup("/verysilent"), 1);
    ExpectCompleteInstall(kDefaultFolder);

    auto starts = Starts();
    ASSERT_EQ(starts.size(), 2u);
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    EXPECT_EQ(starts[0].module.rfind(std::string(temp) + "Col", 0), 0u) << starts[0].module;
    EXPECT_EQ(starts[0].commandLine, "\"" + starts[0].module + "\" 68635409_4826/2.4400.12900_n/2 startinstall");
    EXPECT_EQ(starts[1].module, std::string(kDefaultFolder) + "\\Tallyport.exe");
    EXPECT_EQ(starts[1].commandLine,
              "\"C:/Program Files/movani4826_pwke/Tallyport.exe\" 68635409_4826/2.4400.12900_n/0 install");
}

TEST_F(SilentInstall, VendorKeySelectsInstallReportCodeOne)
{
    HKEY key;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\kelto", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RunSetup("/verysilent"), 1);
    auto starts = Starts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].commandLine,
              "\"C:/Program Files/movani4826_pwke/Tallyport.exe\" 68635409_4826/2.4400.12900_n/1 install");
}

TEST_F(SilentInstall, ExplicitFolderTakesQuestionMarksAsSpaces)
{
    ASSERT_EQ(RunSetup("/verysilent x D:\\Games?Folder"), 1);
    ExpectCompleteInstall("D:\\Games Folder");
    EXPECT_FALSE(DirectoryExists(kDefaultFolder));
    auto starts = Starts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].module, "D:\\Games Folder\\Tallyport.exe");
}

// A refused folder would have put the cleanup list at a drive root: nothing may happen at all.
TEST_F(SilentInstall, RefusedFoldersChangeNothing)
{
    CreateDirectoryA("D:\\config", nullptr);
    ASSERT_TRUE(WriteWholeFile("D:\\config\\keep.cfg", "keep"));
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string refused[] = {
        "\"\"", "D:", "D:\\", "relative\\folder", "\\\\server\\share\\movani", "D:\\Games\\..",
        "D:\\" + std::string(257, 'a'),
    };
    for (const auto& folder : refused) {
        EXPECT_EQ(RunSetup("/verysilent x " + folder), 2) << folder;
    }
    EXPECT_EQ(ReadWholeFile("D:\\config\\keep.cfg"), "keep");
    EXPECT_TRUE(Starts().empty()) << "no report is sent for a refused folder";
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((std::string(temp) + "Col*.tmp").c_str(), &data);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE) << "no collector was written";
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
}

TEST_F(SilentInstall, ReinstallClearsOldFoldersAndKeepsFilesInUse)
{
    ASSERT_EQ(RunSetup("/verysilent x D:\\mv"), 1);
    WriteWholeFile("D:\\mv\\config\\extra.cfg", "extra");
    WriteWholeFile("D:\\mv\\config\\readonly.cfg", "read-only");
    SetFileAttributesA("D:\\mv\\config\\readonly.cfg", FILE_ATTRIBUTE_READONLY);
    CreateDirectoryA("D:\\mv\\log", nullptr);
    WriteWholeFile("D:\\mv\\log\\old.log", "old");
    WriteWholeFile("D:\\mv\\tmp\\old.tmp", "old");
    WriteWholeFile("D:\\mv\\mvcore.dll", "held open by a running program");
    HANDLE held = CreateFileA("D:\\mv\\mvcore.dll", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    EXPECT_EQ(RunSetup("/verysilent x D:\\mv"), 1);
    CloseHandle(held);

    EXPECT_EQ(ReadWholeFile("D:\\mv\\mvcore.dll"), "held open by a running program");
    EXPECT_EQ(ReadWholeFile("D:\\mv\\config\\readonly.cfg"), "read-only");
    EXPECT_FALSE(FileExists("D:\\mv\\config\\extra.cfg"));
    EXPECT_FALSE(DirectoryExists("D:\\mv\\log"));
    EXPECT_FALSE(FileExists("D:\\mv\\tmp\\old.tmp"));
    ExpectCompleteInstall("D:\\mv", "mvcore.dll");
}

// tests/e2e/fixtures/SilentInstall.CleanupRemovesLinksWithoutEnteringThem.sh plants, before the
// run, D:\mv\config\outside as a link to D:\outside, and D:\mv\log itself as a link to
// D:\outside-log. The cleanup removes config\ and log\ and must not enter either link.
// Wine cannot delete a link to a folder (Windows removes one with RemoveDirectory), so only
// what the links point at is checked.
TEST_F(SilentInstall, CleanupRemovesLinksWithoutEnteringThem)
{
    ASSERT_EQ(GetFileAttributesA("D:\\mv\\config\\outside") & FILE_ATTRIBUTE_REPARSE_POINT, FILE_ATTRIBUTE_REPARSE_POINT);
    ASSERT_EQ(ReadWholeFile("D:\\mv\\log\\keep.txt"), "outside");
    ASSERT_EQ(RunSetup("/verysilent x D:\\mv"), 1);
    EXPECT_EQ(ReadWholeFile("D:\\outside\\keep.txt"), "outside");
    EXPECT_EQ(ReadWholeFile("D:\\outside-log\\keep.txt"), "outside");
    ExpectCompleteInstall("D:\\mv");
}

} // namespace
