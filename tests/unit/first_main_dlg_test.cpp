// The welcome page's custom install, with the start of the custom-install page's thread
// replaced: a started thread gets the welcome page, which fades out and hides; a thread that
// cannot start leaves the page fading back in.
#include "engine/install_state.h"
#include "tests/support/modal_script.h"
#include "tests/support/page_probe.h"
#include "wizard/first_main_dlg.h"
#include "wizard/page_frame.h"
#include "wizard/page_timers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct ThreadStart {
    DWORD(WINAPI* routine)(void*);
    void* parameter;
};
std::vector<ThreadStart> startedThreads;
bool threadStarts = true;

bool RecordStart(DWORD(WINAPI* routine)(void*), void* parameter)
{
    startedThreads.push_back({routine, parameter});
    return threadStarts;
}

class FirstMainDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedAutoRun_ = installState.autoRun;
        std::memcpy(savedDir_, installState.installDir, sizeof savedDir_);
        savedStarter_ = FirstMainDlg::startPageThread;
        FirstMainDlg::startPageThread = &RecordStart;
        startedThreads.clear();
    }
    void TearDown() override
    {
        CustomPageClosed(); // no recorded start ran the page's thread
        FirstMainDlg::startPageThread = savedStarter_;
        installState.autoRun = savedAutoRun_;
        std::memcpy(installState.installDir, savedDir_, sizeof savedDir_);
    }
    // Shows the page and runs its fade-in to the end, as the system's timer would.
    static void ShowOpaque(HWND page)
    {
        ShowWindow(page, SW_SHOW);
        for (int i = 0; i < 18; ++i) Tick(page, kFadeInTimerId);
    }

private:
    bool savedAutoRun_ = false;
    char savedDir_[sizeof installState.installDir] = {};
    FirstMainDlg::ThreadStarter savedStarter_ = nullptr;
};

TEST_F(FirstMainDlgTest, CustomInstallHandsTheWelcomePageToThePageThreadOrFadesBackIn)
{
    struct Case {
        bool starts;
        UINT_PTR timerAfterClick; // the fade the click leaves running
        bool visibleAtTheEnd;
        int alphaAtTheEnd;
    } cases[] = {{true, kCustomInstallTimerId, false, 0}, {false, kFadeInTimerId, true, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.starts ? "thread starts" : "thread fails");
        threadStarts = c.starts;
        startedThreads.clear();
        FirstMainDlg page;
        HWND window = page.Create(nullptr);
        ASSERT_TRUE(window);
        ShowOpaque(window);
        ASSERT_EQ(AlphaOf(window), 255);
        installState.autoRun = false;

        PostMessageA(window, WM_LBUTTONUP, 0, kCustomInstallButtonId);
        MSG message;
        while (PeekMessageA(&message, window, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) DispatchMessageA(&message);

        ASSERT_EQ(startedThreads.size(), 1u);
        EXPECT_EQ(startedThreads[0].routine, &pageRunner);
        EXPECT_EQ(startedThreads[0].parameter, static_cast<void*>(window));
        EXPECT_TRUE(installState.autoRun);
        if (!c.starts) {
            EXPECT_FALSE(KillTimer(window, kCustomInstallTimerId)) << "the fade-out was taken back";
        }
        for (int i = 0; i < 18; ++i) Tick(window, c.timerAfterClick);
        EXPECT_EQ(AlphaOf(window), c.alphaAtTheEnd);
        EXPECT_EQ(IsWindowVisible(window) != FALSE, c.visibleAtTheEnd);
        EXPECT_FALSE(KillTimer(window, c.timerAfterClick)) << "the fade's timer ends with its last tick";
        DestroyWindow(window);
        CustomPageClosed(); // the recorded start ran no thread to say so
    }
}

// Two clicks before the page could change (a double click, or one while the page fades) start
// one custom-install page; so does a quick install clicked while that page is open.
TEST_F(FirstMainDlgTest, SecondClicksWhileThePageLeavesStartNothingMore)
{
    threadStarts = true;
    FirstMainDlg page;
    HWND window = page.Create(nullptr);
    ASSERT_TRUE(window);
    ShowOpaque(window);
    // A quick install that got past the guard would stop at this folder with a message.
    std::strcpy(installState.installDir, "C:\\");
    ModalScript script({[](HWND dialog) { EndDialog(dialog, IDOK); }});
    PostMessageA(window, WM_LBUTTONUP, 0, kCustomInstallButtonId);
    PostMessageA(window, WM_LBUTTONUP, 0, kCustomInstallButtonId);
    PostMessageA(window, WM_LBUTTONUP, 0, kQuickInstallButtonId);
    MSG message;
    while (PeekMessageA(&message, window, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) DispatchMessageA(&message);
    EXPECT_EQ(startedThreads.size(), 1u);
    EXPECT_TRUE(CustomPageOpen());
    EXPECT_TRUE(installState.autoRun) << "quick install clears it first";
    EXPECT_EQ(script.StepsRun(), 0u) << "no message came up for the quick install";

    // Back on the welcome page while the custom page still fades out: still nothing.
    PostMessageA(window, WM_SHOWWINDOW, 50000, 0);
    PostMessageA(window, WM_LBUTTONUP, 0, kCustomInstallButtonId);
    while (PeekMessageA(&message, window, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    EXPECT_EQ(startedThreads.size(), 1u);
    // Once that page's thread has ended, custom install opens it again.
    CustomPageClosed();
    PostMessageA(window, WM_LBUTTONUP, 0, kCustomInstallButtonId);
    while (PeekMessageA(&message, window, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) DispatchMessageA(&message);
    EXPECT_EQ(startedThreads.size(), 2u);
    CustomPageClosed();
    DestroyWindow(window);
}

} // namespace
