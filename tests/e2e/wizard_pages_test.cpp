// The real setup.exe in wizard mode, driven from Windows the way the system drives a page: the
// pages' click notifications and Enter posted to them, the edit box filled as typing would.
#include "engine/edition.h"
#include "tests/support/running_program.h"
#include "tests/support/setup_run.h"
#include "tests/support/stub_log.h"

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

} // namespace
