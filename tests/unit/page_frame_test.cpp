// The frame the pages share, on a page that has nothing else: fades driven tick by tick, the
// drag, the show-at-position request, and the background painter's cache.
#include "engine/edition.h"
#include "platform/dialog_impl.h"
#include "platform/image.h"
#include "skin/skin_image.h"
#include "tests/support/page_probe.h"
#include "tests/support/test_window.h"
#include "wizard/page_background.h"
#include "wizard/page_frame.h"
#include "wizard/show_at_position.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Collects every code handed to pageProcessExit once SetUp points that hook at RecordFrameExit, so
// a test can check whether a fade ended the process and with which code; SetUp clears it before
// each test.
std::vector<std::uint32_t> frameExits;
void RecordFrameExit(std::uint32_t code) { frameExits.push_back(code); }

// A page of the given kind with the frame and a painter, set up as the welcome page is.
template <WizardPage kPage>
class FramedPage : public CDialogImpl<FramedPage<kPage>>, public CSecondBkgnd<FramedPage<kPage>> {
public:
    // Picks the dialog resource by page kind: 224 for CFinishDlg and 129 for every other kind.
    enum { IDD = kPage == WizardPage::CFinishDlg ? 224 : 129 };
    // The frame is built with the page kind, and the tests below show that kind decides the fade
    // formula, whether a press drags, and whether the show-at-position request moves the window.
    PageFrame frame{kPage};
    // Receives each FadeEnd the frame reports through the callback given to Attach. It stays empty
    // for the main page's fades and holds FinishClosing after the finish page's fade-out.
    std::vector<FadeEnd> ends;
    // The painter's cache, for marking it.
    HDC CacheDc() const { return this->cache.Dc(); }

protected:
    // WM_INITDIALOG runs the frame set-up and returns TRUE. Every other message goes to the frame
    // first and then to the background painter, so a message the frame takes never reaches the
    // painter; anything neither takes is reported back with handled cleared.
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override
    {
        if (message == WM_INITDIALOG) {
            // The callback drops its second argument and keeps only the FadeEnd, so the tests see
            // which end ran but not its code.
            frame.Attach(this->Handle(), [this](FadeEnd end, std::uint32_t) { ends.push_back(end); });
            frame.SetPageSize();
            frame.MakeLayered();
            frame.Centre();
            frame.SetTitle(EditionConstants::windowTitle);
            frame.SetIcons();
            // Only the first main page gets the two title buttons, so the button tests use that
            // page.
            if (kPage == WizardPage::FirstMainDlg) frame.CreateTitleButtons("closeButton");
            return TRUE;
        }
        LRESULT result = 0;
        if (frame.Handle(message, wParam, lParam, result)) return result;
        if (this->HandleBackground(message, wParam, lParam, result)) return result;
        handled = false;
        return 0;
    }
};

class PageFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frameExits.clear();
        pageProcessExit = &RecordFrameExit;
    }
    // For each id, delivers one tick and then reads the window's alpha. -1 is recorded where
    // AlphaOf returns no value, so the result can be compared straight with Steps.
    std::vector<int> Ticks(HWND window, std::vector<UINT_PTR> ids)
    {
        std::vector<int> alphas;
        for (UINT_PTR id : ids) {
            Tick(window, id);
            alphas.push_back(AlphaOf(window).value_or(-1));
        }
        return alphas;
    }
};

// Builds an arithmetic run: Steps(0, 15, 18) is 0, 15, …, 255, and Steps(255, -15, 17) is 255 down
// to 15.
std::vector<int> Steps(int first, int step, int count)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i) values.push_back(first + step * i);
    return values;
}

TEST_F(PageFrameTest, SetUpGivesTheSizeLayeredStyleTitleAndIcons)
{
    FramedPage<WizardPage::FirstMainDlg> page;
    HWND window = page.Create(nullptr);
    ASSERT_TRUE(window);
    RECT rect = {};
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.right - rect.left, 550);
    EXPECT_EQ(rect.bottom - rect.top, 400);
    EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_LAYERED);
    // The window is layered from set-up, yet AlphaOf has nothing to read until a fade tick sets
    // one.
    EXPECT_FALSE(AlphaOf(window)) << "no alpha before the first fade tick";
    char title[64] = {};
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, EditionConstants::windowTitle);
    EXPECT_TRUE(SendMessageA(window, WM_GETICON, ICON_BIG, 0));
    EXPECT_TRUE(SendMessageA(window, WM_GETICON, ICON_SMALL, 0));
    HWND minimise = GetDlgItem(window, kMinimiseButtonId);
    HWND close = GetDlgItem(window, kCloseButtonId);
    ASSERT_TRUE(minimise && close);
    char name[32] = {};
    GetWindowTextA(minimise, name, sizeof name);
    EXPECT_STREQ(name, "minisizeButton");
    GetWindowTextA(close, name, sizeof name);
    EXPECT_STREQ(name, "closeButton");
    GetWindowRect(close, &rect);
    // Passing two points converts both corners of the screen rectangle into the page's client
    // coordinates, which is where the 510/13/540/33 values are measured.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.left, 510);
    EXPECT_EQ(rect.top, 13);
    EXPECT_EQ(rect.right, 540);
    EXPECT_EQ(rect.bottom, 33);
}

TEST_F(PageFrameTest, MainPageFadesInToOpaqueAndOutToNothingThenHides)
{
    FramedPage<WizardPage::FirstMainDlg> page;
    HWND window = page.Create(nullptr);
    ShowWindow(window, SW_SHOW);
    // Eighteen fade-in ticks step by 15 from 0, so the 18th tick lands on 15 × 17 = 255, fully
    // opaque.
    std::vector<int> fadeIn = Steps(0, 15, 18);
    EXPECT_EQ(Ticks(window, std::vector<UINT_PTR>(18, kFadeInTimerId)), fadeIn);
    EXPECT_TRUE(IsWindowVisible(window));

    // The fade-out and custom-install timers both fade down and hide the page. Each round shows
    // the page again and restarts the fade with StartFade.
    for (UINT_PTR id : {UINT_PTR(kFadeOutTimerId), UINT_PTR(kCustomInstallTimerId)}) {
        ShowWindow(window, SW_SHOW);
        page.frame.StartFade(static_cast<std::uint32_t>(id));
        std::vector<UINT_PTR> ticks(18, id);
        // Only 17 of the 18 ticks run here, giving 255 down to 15. This lets the test see the page
        // still visible before the 18th tick sets 0 and hides it.
        std::vector<int> alphas = Ticks(window, std::vector<UINT_PTR>(ticks.begin(), ticks.end() - 1));
        EXPECT_EQ(alphas, Steps(255, -15, 17)) << id;
        EXPECT_TRUE(IsWindowVisible(window)) << "hidden only after the last tick";
        Tick(window, id);
        EXPECT_EQ(AlphaOf(window), 0) << id;
        EXPECT_FALSE(IsWindowVisible(window)) << id;
        EXPECT_EQ(page.frame.FadeStep(), 0) << "the hide restarted the fade-in";
    }
    // Neither downward fade ends the process or reports a FadeEnd. That is the difference from the
    // close timer below.
    EXPECT_TRUE(frameExits.empty());
    EXPECT_TRUE(page.ends.empty());
}

TEST_F(PageFrameTest, CloseFadeEndsTheProcessWithCodeZeroAfterItsLastTick)
{
    FramedPage<WizardPage::FirstMainDlg> page;
    HWND window = page.Create(nullptr);
    ShowWindow(window, SW_SHOW);
    page.frame.StartFade(kCloseTimerId);
    EXPECT_EQ(Ticks(window, std::vector<UINT_PTR>(17, kCloseTimerId)), Steps(255, -15, 17));
    EXPECT_TRUE(frameExits.empty());
    Tick(window, kCloseTimerId);
    EXPECT_EQ(AlphaOf(window), 0);
    // The exit hook is called exactly once, with code 0, and only on the 18th tick, after the
    // alpha has reached 0.
    EXPECT_EQ(frameExits, std::vector<std::uint32_t>{0});
}

// A fade-out started during the fade-in shares the counter: whichever timer ticks after the
// other has ended sets the alpha of step 18 (14 in, 241 out), and the fade-out's end still runs.
TEST_F(PageFrameTest, ALateTickOfTwoSharedFadesSetsStepEighteen)
{
    struct Case {
        UINT_PTR first, second; // first ticks at even steps, second at odd ones
        UINT_PTR late;          // the one still running after step 17
        int lateAlpha;
        bool hidden;
        std::size_t exitsAfter;
    };
    const Case cases[] = {
        {kFadeOutTimerId, kFadeInTimerId, kFadeOutTimerId, 241, true, 0},
        {kFadeInTimerId, kCloseTimerId, kFadeInTimerId, 14, false, 1},
    };
    for (const Case& c : cases) {
        frameExits.clear();
        FramedPage<WizardPage::FirstMainDlg> page;
        HWND window = page.Create(nullptr);
        ShowWindow(window, SW_SHOW);
        // Starts whichever timer of the pair is not the fade-in one. The fade-in ticks are
        // delivered without a StartFade call.
        page.frame.StartFade(static_cast<std::uint32_t>(c.first == kFadeInTimerId ? c.second : c.first));
        // Alternating ticks advance one shared step counter, so 18 ticks of two timers reach step
        // 18 rather than 9 each.
        for (int step = 0; step < 18; ++step) Tick(window, step % 2 == 0 ? c.first : c.second);
        EXPECT_EQ(page.frame.FadeStep(), 18);
        Tick(window, c.late);
        EXPECT_EQ(AlphaOf(window), c.lateAlpha) << c.late;
        // A late fade-out tick hides the page. A late fade-in tick after a close leaves it shown,
        // yet the close's exit has still been recorded once.
        EXPECT_EQ(IsWindowVisible(window) == FALSE, c.hidden) << c.late;
        EXPECT_EQ(frameExits.size(), c.exitsAfter) << c.late;
    }
}

TEST_F(PageFrameTest, PressOnTheBackgroundStartsTheSystemDragButNotOnAButton)
{
    FramedPage<WizardPage::FirstMainDlg> page;
    HWND window = page.Create(nullptr);
    ShowWindow(window, SW_SHOW);
    // Drains any WM_NCLBUTTONDOWN already posted, so the later checks see only what each press
    // posts.
    while (TakePosted(window, WM_NCLBUTTONDOWN)) {}

    LPARAM point = MAKELPARAM(200, 150);
    // A press on the background posts WM_NCLBUTTONDOWN with HTCAPTION and the same point. That
    // hands the move to the system's caption drag.
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
    std::optional<MSG> drag = TakePosted(window, WM_NCLBUTTONDOWN);
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->wParam, WPARAM(HTCAPTION));
    EXPECT_EQ(drag->lParam, point);

    // The press is sent to the minimise button's own window, and nothing is posted to the page.
    SendMessageA(GetDlgItem(window, kMinimiseButtonId), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    EXPECT_FALSE(TakePosted(window, WM_NCLBUTTONDOWN));

    // The finish window cannot be moved.
    FramedPage<WizardPage::CFinishDlg> finish;
    HWND notice = finish.Create(nullptr);
    SendMessageA(notice, WM_LBUTTONDOWN, MK_LBUTTON, point);
    EXPECT_FALSE(TakePosted(notice, WM_NCLBUTTONDOWN));
}

TEST_F(PageFrameTest, MinimiseButtonMinimisesThePage)
{
    FramedPage<WizardPage::FirstMainDlg> page;
    HWND window = page.Create(nullptr);
    ShowWindow(window, SW_SHOW);
    // Here lParam carries the button id, not a point; a button-up naming the minimise button
    // iconifies the page.
    SendMessageA(window, WM_LBUTTONUP, 0, kMinimiseButtonId);
    EXPECT_TRUE(IsIconic(window));
}

TEST_F(PageFrameTest, ShowAtPositionPlacesAndShowsTheWelcomePageAndRestartsItsFade)
{
    FramedPage<WizardPage::FirstMainDlg> page;
    HWND window = page.Create(nullptr);
    ASSERT_FALSE(IsWindowVisible(window));
    // The request travels as wParam of WM_SHOWWINDOW, with the position packed into lParam.
    // Negative coordinates check that the packing keeps their sign.
    SendMessageA(window, WM_SHOWWINDOW, kShowAtPositionRequest, PackShowPosition({-100, -50}));
    RECT rect = {};
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, -100);
    EXPECT_EQ(rect.top, -50);
    EXPECT_EQ(rect.right - rect.left, 550);
    EXPECT_EQ(rect.bottom - rect.top, 400);
    EXPECT_TRUE(IsWindowVisible(window));
    // Placing the page resets the fade to step 0, so the next fade-in tick sets alpha 0 again.
    EXPECT_EQ(page.frame.FadeStep(), 0);
    Tick(window, kFadeInTimerId);
    EXPECT_EQ(AlphaOf(window), 0);

    // Elsewhere the request is just a show.
    FramedPage<WizardPage::SecondMainDlg> other;
    HWND second = other.Create(nullptr);
    RECT before = {};
    GetWindowRect(second, &before);
    // On the second main page the same request shows the window but leaves its position unchanged.
    SendMessageA(second, WM_SHOWWINDOW, kShowAtPositionRequest, PackShowPosition({-100, -50}));
    GetWindowRect(second, &rect);
    EXPECT_EQ(rect.left, before.left);
    EXPECT_EQ(rect.top, before.top);
}

TEST_F(PageFrameTest, FinishFadesUseTheirOwnFormulaAndHandTheClosingToThePage)
{
    FramedPage<WizardPage::CFinishDlg> page;
    HWND window = page.Create(nullptr);
    ShowWindow(window, SW_SHOW);
    // The finish page steps by 9, so 18 ticks run 0 to 9 × 17 = 153. Its fade-out then runs 153
    // down to 0 from a counter the fade-in left at 0.
    EXPECT_EQ(Ticks(window, std::vector<UINT_PTR>(18, kFadeInTimerId)), Steps(0, 9, 18));
    EXPECT_EQ(page.frame.FadeStep(), 0) << "the fade-out starts from step 0";
    EXPECT_EQ(Ticks(window, std::vector<UINT_PTR>(18, kFadeOutTimerId)), Steps(153, -9, 18));
    // The finish fade-out reports FinishClosing through the callback, and the page decides the
    // closing.
    EXPECT_EQ(page.ends, std::vector<FadeEnd>{FadeEnd::FinishClosing});
}

// The custom-install painter: image 201 with the folder box (210) blended at (110,145).
TEST_F(PageFrameTest, PainterBlendsTheFolderBoxOverTheBackgroundAndReusesItsCache)
{
    FramedPage<WizardPage::SecondMainDlg> page;
    HWND window = page.Create(nullptr);
    // The cache is built lazily, on the first WM_ERASEBKGND, which returns 1.
    EXPECT_FALSE(page.CacheBuilt());
    platform::Surface erase;
    ASSERT_TRUE(erase.Create(window, 550, 400));
    EXPECT_EQ(SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(erase.Dc()), 0), 1);
    EXPECT_TRUE(page.CacheBuilt());

    CImage background, box;
    ASSERT_TRUE(LoadPngResource(&background, 201));
    ASSERT_TRUE(LoadPngResource(&box, 210));
    ASSERT_EQ(box.GetWidth(), 311);
    ASSERT_EQ(box.GetHeight(), 32);
    int wrong = 0;
    for (int y = 0; y < box.GetHeight(); ++y) {
        for (int x = 0; x < box.GetWidth(); ++x) {
            // The box pixels are read as B, G, R, A bytes, which is why p[2] is red and p[0] is
            // blue.
            const std::uint8_t* p = box.GetBits() + y * box.GetPitch() + 4 * x;
            int a = p[3];
            COLORREF under = PixelOf(background, 110 + x, 145 + y);
            // Straight alpha blend per channel, e.g. a = 128 with over = 255 and back = 0 gives
            // 255 × 128 / 255 + 0 = 128.
            auto mix = [&](int over, int back) { return over * a / 255 + back * (255 - a) / 255; };
            COLORREF want = RGB(mix(p[2], GetRValue(under)), mix(p[1], GetGValue(under)), mix(p[0], GetBValue(under)));
            COLORREF got = GetPixel(erase.Dc(), 110 + x, 145 + y);
            // Each channel may differ by 2. Every mismatch is counted, but only the first three
            // are reported, to keep the output short.
            if (!NearColour(got, want, 2) && wrong++ < 3)
                ADD_FAILURE() << "(" << x << "," << y << ") " << ColourText(got) << " expected " << ColourText(want);
        }
    }
    EXPECT_EQ(wrong, 0);
    // A pixel outside the box area must be the bare background.
    EXPECT_EQ(GetPixel(erase.Dc(), 5, 390), PixelOf(background, 5, 390));

    // A later erase copies the cache as it stands: a mark made in it shows, nothing redraws it.
    SetPixel(page.CacheDc(), 5, 390, RGB(1, 2, 3));
    // The second erase only copies the cache. The pixel marked in it shows up, so nothing
    // repainted the cache in between.
    SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(erase.Dc()), 0);
    EXPECT_EQ(GetPixel(erase.Dc(), 5, 390), RGB(1, 2, 3));
}

} // namespace
