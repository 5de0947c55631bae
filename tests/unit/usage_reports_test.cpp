/*
 * Checks the usage reports, each of which starts a collector program. A stub log set up for every
 * test records each start's module, command line and current folder, and the tests compare those.
 * The start, cancel and quick-install reports write the collector to a new temporary file and run
 * it from there. The install report runs the copy in the install folder and puts a flag for the
 * vendor registry key into its arguments. BuildReportCommand's length limit is checked on its own.
 */
#include "engine/edition.h"
#include "engine/usage_reports.h"
#include "engine/file_helpers.h"
#include "tests/support/stub_log.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class UsageReports : public ::testing::Test {
protected:
    UsageReports() : folder_("reports") {}
    void SetUp() override
    {
        SetStubLog(folder_ / "stub.log");
        // The key is removed before and after every test so VendorKeyPresent starts false and no
        // test's key leaks into the next.
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, EditionConstants::vendorKeyPath);
    }
    void TearDown() override
    {
        SetStubLog("");
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, EditionConstants::vendorKeyPath);
    }
    std::vector<StubStart> Starts() { return ReadStubLog(folder_ / "stub.log"); }
    TestFolder folder_;
};

// The temporary folder here holds a space, so the collector's path must be quoted to start.
TEST_F(UsageReports, CarriedCollectorRunsFromANewTemporaryFile)
{
    std::string temp = folder_ / "temp with space";
    CreateDirectoryA(temp.c_str(), nullptr);
    char oldTemp[MAX_PATH];
    GetEnvironmentVariableA("TMP", oldTemp, sizeof oldTemp);
    // GetTempPath reads TMP first, so the temporary files land in the folder with a space; TMP is
    // put back right after the reports.
    SetEnvironmentVariableA("TMP", temp.c_str());

    SendStartReport();
    SendCancelReport();
    SendQuickInstallReport();
    SetEnvironmentVariableA("TMP", oldTemp);

    auto starts = Starts();
    ASSERT_EQ(starts.size(), 3u);
    const char* arguments[] = {EditionConstants::startReportArgs, EditionConstants::cancelReportArgs,
                               EditionConstants::quickInstallReportArgs};
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::string& module = starts[i].module;
        // rfind from position 0 can only match at the start, so this checks that the module begins
        // with the temporary folder's prefix.
        EXPECT_EQ(module.rfind(temp + "\\Col", 0), 0u) << module;
        EXPECT_EQ(module.substr(module.size() - 4), ".tmp");
        EXPECT_EQ(starts[i].commandLine, "\"" + module + "\" " + arguments[i]);
    }
    EXPECT_NE(starts[0].module, starts[1].module) << "each report writes a new temporary file";
    EXPECT_EQ(std::string(EditionConstants::startReportArgs), "68635409_4826/2.4400.12900_n/2 startinstall");
}

TEST_F(UsageReports, InstallReportRunsTheInstalledCollectorWithTheVendorKeyCode)
{
    std::string installDir = folder_ / "Program Files\\movani4826_pwke";
    CreateDirectoryA((folder_ / "Program Files").c_str(), nullptr);
    CreateDirectoryA(installDir.c_str(), nullptr);
    ASSERT_TRUE(WriteResourceToFile(kCollectorResourceId, kCollectorResourceType, (installDir + "\\Tallyport.exe").c_str()));
    std::string slashForm = installDir + "/";
    for (char& c : slashForm)
        if (c == '\\') c = '/';

    EXPECT_FALSE(VendorKeyPresent());
    // The second argument becomes the digit before the final word: 0 here, and 1 once the key
    // exists, as the two expected command lines show.
    SendInstallReport(slashForm.c_str(), VendorKeyPresent());
    HKEY vendor;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, EditionConstants::vendorKeyPath, &vendor), ERROR_SUCCESS);
    RegCloseKey(vendor);
    EXPECT_TRUE(VendorKeyPresent());
    SendInstallReport(slashForm.c_str(), VendorKeyPresent());

    auto starts = Starts();
    ASSERT_EQ(starts.size(), 2u);
    std::string program = slashForm + "Tallyport.exe";
    EXPECT_EQ(starts[0].commandLine, "\"" + program + "\" 68635409_4826/2.4400.12900_n/0 install");
    EXPECT_EQ(starts[1].commandLine, "\"" + program + "\" 68635409_4826/2.4400.12900_n/1 install");
    char current[MAX_PATH];
    GetCurrentDirectoryA(sizeof current, current);
    EXPECT_EQ(starts[0].currentDir, current) << "the collector runs in the setup's current folder";
}

TEST(ReportCommand, MustFitTheBufferWhole)
{
    char command[kPathSlotSize];
    std::string program(200, 'p');
    // A quote, 200 characters, a quote, a space and 56 characters make 259, which fit with the
    // terminator; with 57 the command needs one more place and is refused rather than cut.
    EXPECT_TRUE(BuildReportCommand(command, program.c_str(), std::string(56, 'a').c_str())); // 259 characters
    EXPECT_EQ(std::string(command), "\"" + program + "\" " + std::string(56, 'a'));
    EXPECT_FALSE(BuildReportCommand(command, program.c_str(), std::string(57, 'a').c_str()));
}

} // namespace
