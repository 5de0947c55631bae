// The real setup.exe in wizard mode, driven from Windows the way the system drives a page: the
// pages' click notifications and Enter posted to them, the edit box filled as typing would.
#include "engine/edition.h"
#include "engine/registration.h"
#include "tests/support/expected_install.h"
#include "tests/support/installed_state.h"
#include "tests/support/process_windows.h"
#include "tests/support/running_program.h"
#include "tests/support/setup_build.h"
#include "tests/support/setup_run.h"
#include "tests/support/stub_log.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Waits (up to about 10 s) until the process shows exactly one window with that title.
HWND WaitForPage(DWORD processId, const char* title = EditionConstants::windowTitle)
{
    for (int i = 0; i < 1000; ++i) {
        auto windows = VisibleWindowsOf(processId, title);
        if (windows.size() == 1) return windows[0];
        Sleep(10);
    }
    return nullptr;
}

// Waits for a visible window of the process that is none of these: a message dialog.
HWND WaitForDialog(DWORD processId, const std::vector<HWND>& pages)
{
    for (int i = 0; i < 1000; ++i) {
        for (HWND window : VisibleWindowsOf(processId))
            if (std::find(pages.begin(), pages.end(), window) == pages.end()) return window;
        Sleep(10);
    }
    return nullptr;
}

void Click(HWND page, int id) { PostMessageA(page, WM_LBUTTONUP, 0, id); }

// Waits (up to about 10 s) until the window is shown, or hidden when shown is false.
bool WaitVisible(HWND window, bool shown)
{
    for (int i = 0; i < 1000; ++i, Sleep(10))
        if ((IsWindowVisible(window) != FALSE) == shown) return true;
    return false;
}

// The custom-install page: the process's visible page with the wizard's title that is not welcome.
HWND WaitForCustomPage(DWORD processId, HWND welcome)
{
    for (int i = 0; i < 1000; ++i, Sleep(10))
        for (HWND w : VisibleWindowsOf(processId, EditionConstants::windowTitle))
            if (w != welcome) return w;
    return nullptr;
}

std::string RectText(const RECT& r)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%ld,%ld,%ld,%ld)", r.left, r.top, r.right, r.bottom);
    return text;
}

class WizardPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeleteFileA(kStubLog);
        SetStubLog(kStubLog);
    }
    std::string Reports()
    {
        std::string all;
        for (const StubStart& start : ReadStubLog(kStubLog))
            if (start.commandLine.find("68635409_4826") != std::string::npos) all += start.commandLine + "\n";
        return all;
    }
};

TEST_F(WizardPages, SecondWizardSaysOneIsRunningAndEndsWithOne)
{
    RunningProgram first(SetupExe());
    ASSERT_TRUE(first.Started());
    ASSERT_NE(WaitForPage(first.Id()), nullptr);
    RunningProgram second(SetupExe());
    ASSERT_TRUE(second.Started());
    HWND notice = WaitForDialog(second.Id(), {});
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(ChildTexts(notice).find("莫瓦安装程序已经在运行"), std::string::npos) << ChildTexts(notice);
    EXPECT_TRUE(VisibleWindowsOf(second.Id(), EditionConstants::windowTitle).empty()) << "the second shows no page";
    PostMessageA(notice, WM_LBUTTONUP, 0, 1);
    DWORD status = 99;
    ASSERT_TRUE(second.Ended(10000, &status));
    EXPECT_EQ(status, 1u);
    std::string reports = Reports();
    EXPECT_EQ(reports.find("startinstall"), reports.rfind("startinstall")) << "one start report: " << reports;
}

TEST_F(WizardPages, CloseThenContinueThenQuit)
{
    RunningProgram setup(SetupExe());
    HWND welcome = WaitForPage(setup.Id());
    ASSERT_NE(welcome, nullptr);
    Click(welcome, 2002);
    HWND quit = WaitForDialog(setup.Id(), {welcome});
    ASSERT_NE(quit, nullptr);
    Click(quit, 1); // continue
    Sleep(300);
    EXPECT_FALSE(setup.Ended(0));
    EXPECT_EQ(WaitForPage(setup.Id()), welcome);
    EXPECT_EQ(Reports().find("cancelinstall"), std::string::npos);

    Click(welcome, 2002);
    quit = WaitForDialog(setup.Id(), {welcome});
    ASSERT_NE(quit, nullptr);
    Click(quit, 2); // quit
    DWORD status = 99;
    ASSERT_TRUE(setup.Ended(10000, &status));
    EXPECT_EQ(status, 0u);
    std::string reports = Reports();
    ASSERT_NE(reports.find("cancelinstall"), std::string::npos) << reports;
    EXPECT_EQ(reports.find("cancelinstall"), reports.rfind("cancelinstall")) << reports;
}

// Custom install into a typed folder (with a trailing "\\"), confirmed with Enter.
void InstallIntoTypedFolder(bool autoRun, const std::string& folder)
{
    ASSERT_TRUE(MakeFolders(QuickLaunchFolder() + "\\User Pinned\\TaskBar"));
    RunningProgram setup(SetupExe());
    HWND welcome = WaitForPage(setup.Id());
    ASSERT_NE(welcome, nullptr);
    Click(welcome, 2003);
    HWND custom = nullptr;
    for (int i = 0; i < 500 && !custom; ++i, Sleep(10))
        for (HWND w : VisibleWindowsOf(setup.Id(), EditionConstants::windowTitle))
            if (w != welcome) custom = w;
    ASSERT_NE(custom, nullptr);
    HWND edit = GetDlgItem(custom, 2006);
    ASSERT_NE(edit, nullptr);
    char shown[MAX_PATH] = {};
    // Another process's edit box gives its text only to WM_GETTEXT.
    SendMessageA(edit, WM_GETTEXT, sizeof shown, reinterpret_cast<LPARAM>(shown));
    EXPECT_EQ(shown, DefaultInstallFolder());
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>((folder + "\\").c_str()));
    if (!autoRun) {
        // The box toggles on a press and release over itself, then tells the page.
        HWND box = GetDlgItem(custom, 2009);
        ASSERT_NE(box, nullptr);
        PostMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageA(box, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }
    Sleep(200);
    PostMessageA(custom, WM_COMMAND, IDOK, 0);
    DWORD status = 99;
    ASSERT_TRUE(setup.Ended(40000, &status));
    EXPECT_EQ(status, 0u);
    EXPECT_TRUE(FileExists(folder + "\\movani.exe"));
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, kRunKeyPath, "movani").found, autoRun);
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, kUninstallEntryKey, "InstallLocation").text, folder);
    EndProgram(folder + "\\movani.exe");
}

TEST_F(WizardPages, CustomInstallWithAutorunTickedWritesTheRunValue) { InstallIntoTypedFolder(true, "D:\\Games\\movani"); }

// 運 and 錦 end in the byte of "\\" (GBK DF 5C, E5 5C); typed with a trailing "\\", the folder
// is taken whole, and only that one "\\" is dropped.
TEST_F(WizardPages, CustomInstallWithAutorunClearedWritesNoRunValue)
{
    InstallIntoTypedFolder(false, "D:\\錦運\\運");
    EXPECT_EQ(FolderNames("D:\\"), std::vector<std::string>{"錦運"});
    EXPECT_EQ(FolderNames("D:\\錦運"), std::vector<std::string>{"運"});
}

// The client stub, started before the wizard: the welcome page's set-up asks to close it.
TEST_F(WizardPages, RunningClientClosedOnYesKeptOnNoWithOneCancelReport)
{
    struct Case {
        int button; // 1 yes, 2 no
        bool pageShown;
    } cases[] = {{1, true}, {2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button == 1 ? "yes" : "no");
        DeleteFileA(kStubLog);
        RunningProgram client(BuildDir() + "\\payload\\movani.exe");
        ASSERT_TRUE(client.Started());
        RunningProgram setup(SetupExe());
        ASSERT_TRUE(setup.Started());
        HWND question = WaitForDialog(setup.Id(), {});
        ASSERT_NE(question, nullptr);
        EXPECT_NE(ChildTexts(question).find("安装程序检测到莫瓦正在运行"), std::string::npos) << ChildTexts(question);
        EXPECT_TRUE(VisibleWindowsOf(setup.Id(), EditionConstants::windowTitle).empty()) << "no page before the answer";
        Click(question, c.button);
        if (c.pageShown) {
            EXPECT_NE(WaitForPage(setup.Id()), nullptr);
            ASSERT_TRUE(client.Ended(10000)) << "the client closes on its WM_CLOSE";
            std::vector<std::string> notes = ReadStubNotes(kStubLog);
            ASSERT_FALSE(notes.empty());
            for (const std::string& note : notes) EXPECT_EQ(note, "WM_CLOSE 1");
            EXPECT_EQ(Reports().find("cancelinstall"), std::string::npos) << Reports();
        } else {
            DWORD status = 99;
            bool ended = false;
            // Watched until it ends: no page may show on the way out.
            for (int i = 0; i < 1000 && !ended; ++i) {
                EXPECT_TRUE(VisibleWindowsOf(setup.Id(), EditionConstants::windowTitle).empty());
                ended = setup.Ended(10, &status);
            }
            ASSERT_TRUE(ended);
            EXPECT_EQ(status, 0u);
            std::string reports = Reports();
            ASSERT_NE(reports.find("_n/3 cancelinstall"), std::string::npos) << reports;
            EXPECT_EQ(reports.find("cancelinstall"), reports.rfind("cancelinstall")) << reports;
            EXPECT_TRUE(ReadStubNotes(kStubLog).empty()) << "the declined client is not asked to close";
            EXPECT_FALSE(client.Ended(0)) << "the declined client keeps running";
        }
    }
}

// Drive E: is a tmpfs of 24 MiB (the case's fixture); a filler file leaves the free space wanted.
// The previous install's location puts quick install there.
TEST_F(WizardPages, QuickInstallNeedsTwentyTwoMiBFree)
{
    const std::string skipNote = "C:\\no-drive-e.txt";
    if (FileExists(skipNote)) GTEST_SKIP() << ReadWholeFile(skipNote);
    std::string key = std::string(kUninstallKeyPrefix) + EditionConstants::displayName;
    ASSERT_TRUE(PlantRegistryString(HKEY_LOCAL_MACHINE, key, "InstallLocation", "E:\\movani"));

    struct Case {
        ULONGLONG freeBytes;
        bool installs;
    } cases[] = {{21 * 1048576ull + 524288, false}, {22 * 1048576ull, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.freeBytes) + " bytes free");
        ULARGE_INTEGER available = {}, total = {}, free = {};
        ASSERT_TRUE(GetDiskFreeSpaceExA("E:\\", &available, &total, &free));
        ASSERT_EQ(total.QuadPart, 24 * 1048576ull) << "E: is the fixture's tmpfs";
        DeleteFileA("E:\\filler");
        ASSERT_TRUE(WriteWholeFile("E:\\filler", std::string(total.QuadPart - c.freeBytes, '\0')));
        ASSERT_TRUE(GetDiskFreeSpaceExA("E:\\", &available, &total, &free));
        ASSERT_EQ(available.QuadPart, c.freeBytes);

        RunningProgram setup(SetupExe());
        HWND welcome = WaitForPage(setup.Id());
        ASSERT_NE(welcome, nullptr);
        Click(welcome, 2000);
        DWORD status = 99;
        if (c.installs) {
            ASSERT_TRUE(setup.Ended(40000, &status));
            EXPECT_EQ(status, 0u);
            EXPECT_TRUE(FileExists("E:\\movani\\movani.exe"));
            EndProgram("E:\\movani\\movani.exe");
        } else {
            HWND notice = WaitForDialog(setup.Id(), {welcome});
            ASSERT_NE(notice, nullptr);
            EXPECT_NE(ChildTexts(notice).find("磁盘空间不够\n请选择其它安装路径\n确保磁盘有20M的空间"), std::string::npos)
                << ChildTexts(notice);
            Click(notice, 1);
            EXPECT_TRUE(WaitVisible(notice, false));
            EXPECT_TRUE(IsWindowVisible(welcome)) << "the page stays";
            EXPECT_FALSE(setup.Ended(0));
            EXPECT_FALSE(DirectoryExists("E:\\movani")) << "nothing installed";
        }
    }
}

// The custom-install page moved elsewhere; "continue" on its close confirmation changes
// nothing; back shows the welcome page where the custom page was last.
TEST_F(WizardPages, BackShowsTheWelcomePageWhereTheMovedCustomPageWas)
{
    RunningProgram setup(SetupExe());
    HWND welcome = WaitForPage(setup.Id());
    ASSERT_NE(welcome, nullptr);
    RECT first = {};
    GetWindowRect(welcome, &first);
    Click(welcome, 2003);
    HWND custom = WaitForCustomPage(setup.Id(), welcome);
    ASSERT_NE(custom, nullptr);
    ASSERT_TRUE(WaitVisible(welcome, false));
    ASSERT_TRUE(SetWindowPos(custom, nullptr, first.left - 97, first.top + 61, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    RECT moved = {};
    GetWindowRect(custom, &moved);
    ASSERT_EQ(moved.left, first.left - 97);
    ASSERT_EQ(moved.top, first.top + 61);

    Click(custom, 2002);
    HWND quit = WaitForDialog(setup.Id(), {welcome, custom});
    ASSERT_NE(quit, nullptr);
    Click(quit, 1); // continue
    ASSERT_TRUE(WaitVisible(quit, false));
    EXPECT_FALSE(setup.Ended(0));
    EXPECT_TRUE(IsWindowVisible(custom));
    EXPECT_FALSE(IsWindowVisible(welcome));
    RECT still = {};
    GetWindowRect(custom, &still);
    EXPECT_TRUE(EqualRect(&still, &moved)) << RectText(still);
    EXPECT_EQ(Reports().find("cancelinstall"), std::string::npos);

    Click(custom, 2011); // back
    ASSERT_TRUE(WaitVisible(welcome, true));
    for (int i = 0; i < 1000 && IsWindow(custom) && IsWindowVisible(custom); ++i) Sleep(10);
    EXPECT_FALSE(IsWindow(custom) && IsWindowVisible(custom));
    RECT back = {};
    GetWindowRect(welcome, &back);
    EXPECT_TRUE(EqualRect(&back, &moved)) << RectText(back) << " instead of " << RectText(moved);
}

// The agreement link opens through the shell; the bench's browser is a recorder.
TEST_F(WizardPages, AgreementLinkOpensTheAgreementPageInTheBrowser)
{
    const char* unixLog = std::getenv("MOVANI_BROWSER_LOG");
    ASSERT_NE(unixLog, nullptr);
    std::string log = std::string("Z:") + unixLog;
    std::replace(log.begin(), log.end(), '/', '\\');
    RunningProgram setup(SetupExe());
    HWND welcome = WaitForPage(setup.Id());
    ASSERT_NE(welcome, nullptr);
    Click(welcome, 2005);
    std::string recorded;
    for (int i = 0; i < 1500 && recorded.find(EditionConstants::agreementPageUrl) == std::string::npos; ++i, Sleep(10))
        recorded = ReadWholeFile(log);
    EXPECT_NE(recorded.find(EditionConstants::agreementPageUrl), std::string::npos) << "recorded: " << recorded;
    EXPECT_TRUE(IsWindowVisible(welcome));
}

} // namespace

namespace {

// Two clicks posted at once: the second comes while the welcome page already fades out, and
// must open no second custom-install page.
TEST_F(WizardPages, TwoClicksOnCustomInstallOpenOnePage)
{
    RunningProgram setup(SetupExe());
    HWND welcome = WaitForPage(setup.Id());
    ASSERT_NE(welcome, nullptr);
    Click(welcome, 2003);
    Click(welcome, 2003);
    HWND custom = WaitForCustomPage(setup.Id(), welcome);
    ASSERT_NE(custom, nullptr);
    Sleep(1500); // long past both fades: a second page would be up by now
    std::vector<HWND> pages;
    for (HWND w : VisibleWindowsOf(setup.Id(), EditionConstants::windowTitle))
        if (w != welcome) pages.push_back(w);
    EXPECT_EQ(pages.size(), 1u) << "custom-install pages";
    // Quick install, clicked on the hidden welcome page meanwhile, starts nothing either.
    Click(welcome, 2000);
    Sleep(500);
    EXPECT_EQ(Reports().find("quickinstall"), std::string::npos) << Reports();
    EXPECT_FALSE(IsWindowVisible(welcome));
}

// A client file held open cannot be replaced: the install is undone, and the wizard says it did
// not complete, starts no client and ends with status 3.
TEST_F(WizardPages, HeldFileGivesTheIncompleteNoticeAndStatusThree)
{
    const std::string folder = DefaultInstallFolder();
    ASSERT_TRUE(MakeFolders(folder));
    ASSERT_TRUE(WriteWholeFile(folder + "\\mvcore.dll", "held open by a running program"));
    HANDLE held = CreateFileA((folder + "\\mvcore.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    RunningProgram setup(SetupExe());
    HWND welcome = WaitForPage(setup.Id());
    ASSERT_NE(welcome, nullptr);
    Click(welcome, 2000);
    HWND notice = nullptr;
    for (int i = 0; i < 3000 && !notice; ++i, Sleep(10))
        for (HWND w : VisibleWindowsOf(setup.Id()))
            if (ChildTexts(w).find("安装未完成") != std::string::npos) notice = w;
    ASSERT_NE(notice, nullptr) << "no incomplete notice";
    EXPECT_EQ(ChildTexts(notice), std::string("安装未完成\n部分文件正在使用或无法写入\n请关闭莫瓦后重新安装") + "continue")
        << "the text, then the one button";
    PostMessageA(notice, WM_LBUTTONUP, 0, 1);
    DWORD status = 99;
    ASSERT_TRUE(setup.Ended(10000, &status));
    CloseHandle(held);
    EXPECT_EQ(status, 3u);
    EXPECT_EQ(ReadWholeFile(folder + "\\mvcore.dll"), "held open by a running program");
    EXPECT_FALSE(FileExists(folder + "\\movani.exe")) << "nothing was installed: the install was undone";
    for (const StubStart& start : ReadStubLog(kStubLog))
        EXPECT_EQ(start.commandLine.find("movani.exe"), std::string::npos) << "the client was started: " << start.commandLine;
    std::string log = ReadWholeFile("C:\\windows\\install.log");
    EXPECT_EQ(log.rfind("write file error ", 0), 0u) << log;
    EXPECT_EQ(log.size() - log.find(" " + folder + "\\mvcore.dll\r\n"), folder.size() + 14) << log;
}

} // namespace
