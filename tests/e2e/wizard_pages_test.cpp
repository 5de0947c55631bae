// The real setup.exe in wizard mode, driven from Windows the way the system drives a page: the
// pages' click notifications and Enter posted to them, the edit box filled as typing would.
#include "engine/edition.h"
#include "tests/support/expected_install.h"
#include "tests/support/installed_state.h"
#include "tests/support/running_program.h"
#include "tests/support/setup_run.h"
#include "tests/support/stub_log.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char kStubLog[] = "C:\\stub.log";

struct Found {
    DWORD processId;
    const char* title; // null: any
    std::vector<HWND> windows;
};

// The visible top-level windows of the process, with that title when one is given.
std::vector<HWND> VisibleWindows(DWORD processId, const char* title = nullptr)
{
    Found found{processId, title, {}};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* f = reinterpret_cast<Found*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != f->processId || !IsWindowVisible(window)) return TRUE;
            char text[256] = {};
            GetWindowTextA(window, text, sizeof text);
            if (!f->title || std::string(text) == f->title) f->windows.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.windows;
}

// Waits (up to about 10 s) until the process shows exactly one window with that title.
HWND WaitForPage(DWORD processId, const char* title = EditionConstants::windowTitle)
{
    for (int i = 0; i < 1000; ++i) {
        auto windows = VisibleWindows(processId, title);
        if (windows.size() == 1) return windows[0];
        Sleep(10);
    }
    return nullptr;
}

// Waits for a visible window of the process that is none of these: a message dialog.
HWND WaitForDialog(DWORD processId, const std::vector<HWND>& pages)
{
    for (int i = 0; i < 1000; ++i) {
        for (HWND window : VisibleWindows(processId))
            if (std::find(pages.begin(), pages.end(), window) == pages.end()) return window;
        Sleep(10);
    }
    return nullptr;
}

std::string DialogText(HWND dialog)
{
    std::string all;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM param) -> BOOL {
            char text[512] = {};
            GetWindowTextA(child, text, sizeof text);
            *reinterpret_cast<std::string*>(param) += text;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    return all;
}

void Click(HWND page, int id) { PostMessageA(page, WM_LBUTTONUP, 0, id); }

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
    EXPECT_NE(DialogText(notice).find("莫瓦安装程序已经在运行"), std::string::npos) << DialogText(notice);
    EXPECT_TRUE(VisibleWindows(second.Id(), EditionConstants::windowTitle).empty()) << "the second shows no page";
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
void InstallIntoTypedFolder(bool autoRun, const std::string& stubLog)
{
    (void)stubLog;
    ASSERT_TRUE(MakeFolders(QuickLaunchFolder() + "\\User Pinned\\TaskBar"));
    const std::string folder = "D:\\Games\\movani";
    RunningProgram setup(SetupExe());
    HWND welcome = WaitForPage(setup.Id());
    ASSERT_NE(welcome, nullptr);
    Click(welcome, 2003);
    HWND custom = nullptr;
    for (int i = 0; i < 500 && !custom; ++i, Sleep(10))
        for (HWND w : VisibleWindows(setup.Id(), EditionConstants::windowTitle))
            if (w != welcome) custom = w;
    ASSERT_NE(custom, nullptr);
    HWND edit = GetDlgItem(custom, 2006);
    ASSERT_NE(edit, nullptr);
    char shown[MAX_PATH] = {};
    // Another process's edit box gives its text only to WM_GETTEXT.
    SendMessageA(edit, WM_GETTEXT, sizeof shown, reinterpret_cast<LPARAM>(shown));
    EXPECT_STREQ(shown, "C:\\Program Files\\movani4826_pwke");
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
    EndProgram(folder + "\\movani.exe");
}

TEST_F(WizardPages, CustomInstallWithAutorunTickedWritesTheRunValue) { InstallIntoTypedFolder(true, kStubLog); }

TEST_F(WizardPages, CustomInstallWithAutorunClearedWritesNoRunValue) { InstallIntoTypedFolder(false, kStubLog); }

} // namespace
