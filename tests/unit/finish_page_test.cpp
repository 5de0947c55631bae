// The completion notice driven tick by tick: its fades, shape and place, and its closing.
#include "engine/install_state.h"
#include "tests/support/page_probe.h"
#include "tests/support/test_window.h"
#include "wizard/finish_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// What the page's exit call saw: its code, and whether the notice was still visible at that
// moment.
struct ExitSeen {
    std::uint32_t code;
    bool noticeVisible;
};
std::vector<ExitSeen> exits;
HWND watched = nullptr;
// Reads the visibility of the window the test stored in watched, so the record shows whether the
// notice was hidden before the exit.
void RecordExit(std::uint32_t code) { exits.push_back({code, IsWindowVisible(watched) != FALSE}); }

// The owner sits at 100,80 and is 550 by 400; the notice is placed against it.
class FinishPage : public ::testing::Test {
protected:
    FinishPage() : owner_(100, 80, 550, 400, true) {}
    void SetUp() override
    {
        // Install state is global, so it is reset here and again in TearDown so that no test's
        // state leaks into the next.
        ResetInstallState();
        // No client to start here: the closing must go on without one.
        std::strcpy(installState.installDir, "C:\\no such folder\\movani");
        exits.clear();
        // The page's exit goes to the recorder, so the test process keeps running and the exits
        // can be checked.
        pageProcessExit = &RecordExit;
    }
    void TearDown() override { ResetInstallState(); }
    TestHost owner_;
};

// Ticks the given timer by hand the given number of times and keeps the alpha after each tick, or
// -1 when the window has none.
std::vector<int> Alphas(HWND window, UINT_PTR id, int ticks)
{
    std::vector<int> alphas;
    for (int i = 0; i < ticks; ++i) {
        Tick(window, id);
        alphas.push_back(AlphaOf(window).value_or(-1));
    }
    return alphas;
}

TEST_F(FinishPage, IsATopmostBevelledNoticeCentredOnItsOwner)
{
    CFinishDlg finish;
    HWND window = finish.Create(owner_.Handle());
    ASSERT_TRUE(window);
    RECT rect = {};
    GetWindowRect(window, &rect);
    // 306 wide on a 550 owner gives 100 + 122 = 222; 93 high on 400 gives 80 + 153 = 233, with the
    // half pixel dropped.
    EXPECT_EQ(rect.left, 100 + (550 - 306) / 2);
    EXPECT_EQ(rect.top, 80 + (400 - 93) / 2);
    EXPECT_EQ(rect.right - rect.left, 306);
    EXPECT_EQ(rect.bottom - rect.top, 93);
    LONG exStyle = GetWindowLongA(window, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(exStyle & WS_EX_LAYERED);

    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(window, region), ERROR);
    struct Point {
        int x, y;
        bool inside;
    };
    // The corners and the edge points beside them fall outside and points three in fall inside,
    // which shows the corners are bevelled; the middle of the top edge stays inside.
    for (Point p : {Point{0, 0, false}, Point{3, 3, true}, Point{305, 0, false}, Point{0, 92, false},
                    Point{302, 90, true}, Point{153, 0, true}}) {
        EXPECT_EQ(PtInRegion(region, p.x, p.y) != FALSE, p.inside) << p.x << "," << p.y;
    }
    DeleteObject(region);
}

TEST_F(FinishPage, FadesInToSixtyPercentPausesFadesOutThenHidesAndEndsWithCodeZero)
{
    CFinishDlg finish;
    HWND window = finish.Create(owner_.Handle());
    watched = window;
    ShowWindow(window, SW_SHOW);
    std::vector<int> in, out;
    for (int i = 0; i < 18; ++i) in.push_back(9 * i);
    for (int i = 0; i < 18; ++i) out.push_back(153 - 9 * i);
    EXPECT_EQ(Alphas(window, kFadeInTimerId, 18), in);
    // Only 17 ticks run here, from 153 down to 9; the 18th tick, to 0, is the one that closes.
    EXPECT_EQ(Alphas(window, kFadeOutTimerId, 17), std::vector<int>(out.begin(), out.end() - 1));
    EXPECT_TRUE(exits.empty());
    EXPECT_TRUE(IsWindowVisible(window));
    Tick(window, kFadeOutTimerId);
    EXPECT_EQ(AlphaOf(window), 0);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].code, 0u);
    EXPECT_FALSE(exits[0].noticeVisible) << "hidden before the client starts";
}

TEST_F(FinishPage, ClicksAndCloseRequestsDoNothing)
{
    CFinishDlg finish;
    HWND window = finish.Create(owner_.Handle());
    ShowWindow(window, SW_SHOW);
    // Two fade-in ticks leave alpha at 9. Killing the timer then holds it there, so any change
    // seen later can only come from the messages sent.
    Tick(window, kFadeInTimerId);
    Tick(window, kFadeInTimerId);
    KillTimer(window, kFadeInTimerId);
    RECT before = {};
    GetWindowRect(window, &before);
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 40));
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(50, 40));
    SendMessageA(window, WM_CLOSE, 0, 0);
    PumpMessages();
    RECT after = {};
    GetWindowRect(window, &after);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(AlphaOf(window), 9);
    EXPECT_TRUE(exits.empty());
}

} // namespace
