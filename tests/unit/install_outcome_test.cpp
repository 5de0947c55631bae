// What an install reports: complete only when it committed with every file written,
// the exit status each outcome gives in either mode, and the log line of a file left unwritten.
#include "driver/silent_install.h"
#include "engine/install_outcome.h"
#include "engine/install_worker.h"
#include "engine/install_log.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(InstallOutcome, CompleteOnlyWithEveryFileAndTheDataFileAndEachOutcomeHasItsStatus)
{
    const UnwrittenFiles none;
    const UnwrittenFiles one = {{"C:\\mv\\movani.exe", 32}};
    struct Case {
        const UnwrittenFiles* unwritten;
        bool committed;
        InstallOutcome outcome;
        int silentStatus;
    } cases[] = {
        {&none, true, InstallOutcome::Complete, 1},
        {&one, true, InstallOutcome::Incomplete, 3},
        {&none, false, InstallOutcome::Incomplete, 3},
        {&one, false, InstallOutcome::Incomplete, 3},
    };
    for (const Case& c : cases) {
        InstallOutcome outcome = JudgeInstall(*c.unwritten, c.committed);
        EXPECT_EQ(outcome, c.outcome) << c.unwritten->size() << " " << c.committed;
        EXPECT_EQ(ExitStatusFor(outcome), c.silentStatus);
    }
    EXPECT_EQ(ExitStatusFor(InstallOutcome::Refused), 2);
    // The wizard ends a run that did not complete with the same statuses.
    EXPECT_EQ(FailedInstallExitStatus(InstallOutcome::Incomplete), 3);
    EXPECT_EQ(FailedInstallExitStatus(InstallOutcome::Refused), 2);
}

TEST(InstallOutcome, EachUnwrittenFileGetsOneLogLineWithItsCodeAndPath)
{
    EXPECT_EQ(UnwrittenFileLine({"C:\\Program Files\\mv\\movani.exe", 32}),
              "write file error 32 C:\\Program Files\\mv\\movani.exe");
    EXPECT_EQ(UnwrittenFileLine({"D:/mv/config/a.cfg", 681}), "write file error 681 D:\\mv\\config\\a.cfg");

    InstallLog::StartFresh().Line("create file succeed");
    LogUnwrittenFiles({});
    EXPECT_EQ(ReadWholeFile(kInstallLogPath), "create file succeed\r\n") << "a complete install adds nothing";
    LogUnwrittenFiles({{"D:\\mv\\a.dll", 5}, {"D:\\mv\\b.dll", 32}});
    EXPECT_EQ(ReadWholeFile(kInstallLogPath),
              "create file succeed\r\nwrite file error 5 D:\\mv\\a.dll\r\nwrite file error 32 D:\\mv\\b.dll\r\n");
    DeleteFileA(kInstallLogPath);
}

// The worker checks its folder itself: one that is no install target is refused before any step
// (no data file, no log, no file of the client), and the caller learns it from the outcome.
TEST(InstallWorker, RefusesAFolderThatIsNoInstallTargetAndChangesNothing)
{
    DeleteFileA(kInstallLogPath);
    const std::string refused[] = {"C:\\", "C:", "C:\\windows\\..", "C:\\mv.", "relative\\mv",
                                   "C:\\" + std::string(237, 'l')};
    for (const std::string& folder : refused) {
        ResetInstallState();
        std::strcpy(installState.installDir, folder.c_str());
        InstallWorker(nullptr);
        EXPECT_TRUE(installState.installDone.load()) << folder;
        EXPECT_EQ(installState.outcome, InstallOutcome::Refused) << folder;
    }
    EXPECT_FALSE(FileExists(kInstallLogPath));
    EXPECT_FALSE(FileExists("C:\\uninstall.dat"));
    EXPECT_FALSE(FileExists("C:\\movani.exe"));
    ResetInstallState();
}

TEST(InstallWorker, OnlyTheFirstWorkerOfTheProcessRuns)
{
    ResetInstallState();
    std::strcpy(installState.installDir, "C:\\");
    EXPECT_TRUE(ClaimInstall());
    InstallWorker(nullptr);
    EXPECT_FALSE(installState.installDone.load()) << "a later worker returns at once and sets nothing";
    EXPECT_FALSE(ClaimInstall());
    ResetInstallState();
    EXPECT_TRUE(ClaimInstall()) << "a fresh run in the same process may install again";
    ResetInstallState();
}

} // namespace
