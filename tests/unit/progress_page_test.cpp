// The progress page driven tick by tick: the messages its timers would send, and what it shows.
#include "engine/install_state.h"
#include "tests/support/modal_script.h"
#include "tests/support/page_probe.h"
#include "tests/support/test_window.h"
#include "wizard/progress_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::uint32_t> progressExits;
void RecordProgressExit(std::uint32_t code) { progressExits.push_back(code); }

// The install is the test's to finish: it sets installState.installDone itself.
DWORD WINAPI NoInstall(void*) { return 0; }
bool StartElsewhere(DWORD(WINAPI*)(void*)) { return true; }

DWORD installThread = 0;
DWORD WINAPI QuickInstall(void*)
{
    installThread = GetCurrentThreadId();
    installState.installDone.store(true, std::memory_order_release);
    return 0;
}
bool CannotStart(DWORD(WINAPI*)(void*)) { return false; }

class ProgressPage : public ::testing::Test {
protected:
    ProgressPage() : owner_(60, 50, 550, 400, true) {}
    void SetUp() override
    {
        ResetInstallState();
        progressExits.clear();
        pageProcessExit = &RecordProgressExit;
    }
    void TearDown() override { ResetInstallState(); }

    // Creates the page over the owner, shows it and runs its fade-in to the end.
    HWND Open(ThirdMainDlg& page)
    {
        HWND window = page.Create(owner_.Handle());
        EXPECT_TRUE(window);
        ShowWindow(window, SW_SHOW);
        for (int i = 0; i < 18; ++i) Tick(window, kFadeInTimerId);
        return window;
    }
    static int Percent(const ThirdMainDlg& page) { return std::stoi(page.PercentShown()); }

    TestHost owner_;
};

TEST_F(ProgressPage, SetUpCentresOnTheOpeningPageWithItsControlsAndZeroPercent)
{
    ThirdMainDlg page({StartElsewhere, NoInstall});
    HWND window = page.Create(owner_.Handle());
    ASSERT_TRUE(window);
    RECT rect = {};
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, 60);
    EXPECT_EQ(rect.top, 50);
    EXPECT_EQ(rect.right - rect.left, 550);
    EXPECT_EQ(rect.bottom - rect.top, 400);
    EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_STREQ(page.PercentShown(), "0");
    HWND rightEnd = FindWindowExA(window, nullptr, nullptr, "progress");
    ASSERT_TRUE(rightEnd);
    EXPECT_FALSE(GetWindowLongA(rightEnd, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(FindWindowExA(window, nullptr, nullptr, "percentStatic"));
    char title[16] = "x";
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, "");
}

TEST_F(ProgressPage, FadesInThenShowsThePercentagesOfAFinishedInstallAndCompletesOnTick304)
{
    installState.installDone = true;
    ThirdMainDlg page({StartElsewhere, NoInstall});
    HWND window = page.Create(owner_.Handle());
    ShowWindow(window, SW_SHOW);
    std::vector<int> alphas;
    for (int i = 0; i < 18; ++i) {
        Tick(window, kFadeInTimerId);
        alphas.push_back(AlphaOf(window).value_or(-1));
    }
    EXPECT_EQ(alphas.front(), 0);
    EXPECT_EQ(alphas[1], 15);
    EXPECT_EQ(alphas.back(), 255);

    HWND rightEnd = FindWindowExA(window, nullptr, nullptr, "progress");
    struct Moment {
        int tick;
        int percent;
    };
    const Moment moments[] = {{1, 0}, {2, 0}, {3, 1}, {281, 93}, {282, 94}, {299, 99}, {300, 100}, {303, 100}};
    std::size_t next = 0;
    for (int tick = 1; tick <= 303; ++tick) {
        Tick(window, kProgressTimerId);
        if (next < std::size(moments) && moments[next].tick == tick) {
            EXPECT_EQ(Percent(page), moments[next].percent) << "tick " << tick;
            ++next;
        }
    }
    EXPECT_FALSE(IsWindowVisible(rightEnd)) << "the right end waits for completion";
    EXPECT_EQ(page.FadeStep(), 18) << "the fade-out has not started";

    Tick(window, kProgressTimerId); // 304
    EXPECT_TRUE(IsWindowVisible(rightEnd));
    EXPECT_STREQ(page.PercentShown(), "100");
    EXPECT_EQ(page.FadeStep(), 0) << "the fade-out starts";
    // The fill ends at x 520 and the runner (last drawn at 498) is covered by it.
    Capture bar = CaptureWindowArea(window, {0, 341, 550, 354});
    COLORREF fill = bar.At(31, 5);
    EXPECT_EQ(bar.At(520, 5), fill);
    EXPECT_EQ(bar.At(505, 5), fill);
}

TEST_F(ProgressPage, WaitsAtNinetyFourWithTheRunnerTurningInPlaceUntilTheInstallIsDone)
{
    ThirdMainDlg page({StartElsewhere, NoInstall});
    HWND window = Open(page);
    for (int tick = 1; tick <= 283; ++tick) Tick(window, kProgressTimerId);
    EXPECT_EQ(Percent(page), 94);

    // 30 ticks while the install runs: nothing moves on; the runner at 483 shows each of its frames.
    std::vector<Capture> runner;
    for (int tick = 0; tick < 30; ++tick) {
        Tick(window, kProgressTimerId);
        EXPECT_EQ(Percent(page), 94);
        runner.push_back(CaptureWindowArea(window, {483, 341, 503, 354}));
    }
    Capture fillEnd = CaptureWindowArea(window, {0, 341, 550, 354});
    COLORREF fill = fillEnd.At(40, 5);
    EXPECT_EQ(fillEnd.At(482, 5), fill) << "the fill reaches the runner";
    EXPECT_NE(fillEnd.At(504, 5), fill) << "and no further";
    int differentLooks = 0;
    for (std::size_t i = 1; i < runner.size(); ++i) differentLooks += runner[i].pixels != runner[i - 1].pixels;
    EXPECT_GE(differentLooks, 10) << "the runner turns over";

    // Set while waiting: 94 again, then 95, and completion at the first runner move beyond 510.
    installState.installDone = true;
    Tick(window, kProgressTimerId);
    EXPECT_EQ(Percent(page), 94);
    Tick(window, kProgressTimerId);
    EXPECT_EQ(Percent(page), 95);
    HWND rightEnd = FindWindowExA(window, nullptr, nullptr, "progress");
    int ticks = 0;
    while (!IsWindowVisible(rightEnd) && ticks < 100) {
        Tick(window, kProgressTimerId);
        ++ticks;
    }
    EXPECT_TRUE(IsWindowVisible(rightEnd));
    EXPECT_STREQ(page.PercentShown(), "100");
    EXPECT_EQ(ticks, 304 - 284 - 1) << "the display resumed where it stopped";
}

TEST_F(ProgressPage, AWorkerThatCannotStartRunsTheInstallBeforeThePageShows)
{
    installThread = 0;
    ThirdMainDlg page({CannotStart, QuickInstall});
    HWND window = Open(page);
    EXPECT_EQ(installThread, GetCurrentThreadId());
    EXPECT_TRUE(installState.installDone.load());
    for (int tick = 1; tick <= 290; ++tick) Tick(window, kProgressTimerId);
    EXPECT_EQ(Percent(page), 96) << "no wait at 94 %";
}

TEST_F(ProgressPage, CloseRequestsAndUnknownTimersChangeNothing)
{
    ThirdMainDlg page({StartElsewhere, NoInstall});
    HWND window = Open(page);
    for (int tick = 1; tick <= 10; ++tick) Tick(window, kProgressTimerId);
    std::string before = page.PercentShown();
    SendMessageA(window, WM_CLOSE, 0, 0);
    Tick(window, 4242);
    Tick(window, kCloseTimerId);
    EXPECT_EQ(AlphaOf(window), 255);
    EXPECT_EQ(page.PercentShown(), before);
    // What the default processing made of the close request comes through the queue.
    KillTimer(window, kProgressTimerId);
    PumpMessages();
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(page.PercentShown(), before);
    EXPECT_TRUE(progressExits.empty());
}

// After completion the page fades out to 0 and runs the completion notice over itself, which
// stays shown (at alpha 0) behind it.
// The first dialog window of this thread other than page, visible or not.
HWND FindOtherThreadDialog(HWND page)
{
    struct Search {
        HWND page;
        HWND found;
    } search{page, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND candidate, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            char name[16] = {};
            GetClassNameA(candidate, name, sizeof name);
            if (candidate == s->page || lstrcmpA(name, "#32770") != 0) return TRUE;
            s->found = candidate;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST_F(ProgressPage, FadesOutAndRunsTheNoticeCentredOverItself)
{
    installState.outcome = InstallOutcome::Complete;
    installState.installDone = true;
    ThirdMainDlg page({StartElsewhere, NoInstall});
    HWND window = Open(page);
    for (int tick = 1; tick <= 304; ++tick) Tick(window, kProgressTimerId);
    std::vector<int> alphas;
    for (int i = 0; i < 17; ++i) {
        Tick(window, kFadeOutTimerId);
        alphas.push_back(AlphaOf(window).value_or(-1));
    }
    EXPECT_EQ(alphas.front(), 255);
    EXPECT_EQ(alphas.back(), 15);

    HWND notice = nullptr;
    RECT noticeRect = {};
    LONG exStyle = 0;
    ModalScript script({[&](HWND) {
        // The script's first tick can come before the notice is first shown (a busy machine
        // lets the timer fall due while the modal run starts), so the notice is looked up
        // among all of this thread's dialogs, shown or not.
        notice = FindOtherThreadDialog(window);
        GetWindowRect(notice, &noticeRect);
        exStyle = GetWindowLongA(notice, GWL_EXSTYLE);
        EndDialog(notice, 0);
    }});
    Tick(window, kFadeOutTimerId);
    EXPECT_EQ(AlphaOf(window), 0);
    ASSERT_TRUE(notice);
    EXPECT_NE(notice, window);
    EXPECT_EQ(noticeRect.left, 60 + (550 - 306) / 2);
    EXPECT_EQ(noticeRect.top, 50 + (400 - 93) / 2);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(IsWindowVisible(window)) << "the page is never hidden";
}

// An install that did not complete gets no completion notice and no client: a one-button notice
// says so, and the process ends with the status of that outcome.
TEST_F(ProgressPage, AnInstallThatDidNotCompleteEndsWithItsNoticeAndStatus)
{
    struct Case {
        InstallOutcome outcome;
        std::uint32_t status;
    } cases[] = {{InstallOutcome::Incomplete, 3}, {InstallOutcome::Refused, 2}};
    for (const Case& c : cases) {
        progressExits.clear();
        installState.outcome = c.outcome;
        installState.installDone = true;
        ThirdMainDlg page({StartElsewhere, NoInstall});
        HWND window = Open(page);
        for (int tick = 1; tick <= 304; ++tick) Tick(window, kProgressTimerId);
        for (int i = 0; i < 17; ++i) Tick(window, kFadeOutTimerId);
        std::string text;
        RECT noticeRect = {};
        ModalScript script({[&](HWND) {
            HWND notice = FindOtherThreadDialog(window);
            GetWindowRect(notice, &noticeRect);
            char shown[256] = {};
            EnumChildWindows(
                notice,
                [](HWND child, LPARAM data) -> BOOL {
                    char piece[256] = {};
                    GetWindowTextA(child, piece, sizeof piece);
                    if (piece[0] != '\0' && reinterpret_cast<char*>(data)[0] == '\0')
                        lstrcpynA(reinterpret_cast<char*>(data), piece, 256);
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(shown));
            text = shown;
            EndDialog(notice, IDOK);
        }});
        Tick(window, kFadeOutTimerId);
        EXPECT_EQ(text, "安装未完成\n部分文件正在使用或无法写入\n请关闭莫瓦后重新安装");
        EXPECT_NE(noticeRect.right - noticeRect.left, 306) << "not the completion notice";
        EXPECT_EQ(progressExits, std::vector<std::uint32_t>{c.status});
        DestroyWindow(window);
    }
}

} // namespace
