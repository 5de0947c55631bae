// The skin controls on a real window: their looks read back from the screen, and their
// behaviour driven by the messages the system would send them.
#include "platform/image.h"
#include "skin/alpha_image.h"
#include "skin/check_button.h"
#include "skin/normal_image.h"
#include "skin/percent_static.h"
#include "skin/png_button.h"
#include "skin/skin_image.h"
#include "skin/text_button.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kNearWhite = RGB(254, 254, 254);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 160, 0);

// What a keyed over-white look shows at one pixel of a premultiplied image: the pixel mixed
// with white, or the host where that comes out pure white.
COLORREF OverWhite(const CImage& premultiplied, int x, int y, COLORREF host)
{
    const std::uint8_t* p = premultiplied.GetBits() + y * premultiplied.GetPitch() + 4 * x;
    int keep = 255 - p[3];
    COLORREF mixed = RGB(p[2] + 255 * keep / 255, p[1] + 255 * keep / 255, p[0] + 255 * keep / 255);
    return mixed == kWhite ? host : mixed;
}

// A look matches when every pixel is the expected one, within 1 of blending rounding; where
// rounding could reach pure white the host may show instead.
::testing::AssertionResult LooksLike(const Capture& screen, int left, int top, int width, int height,
                                     const std::function<COLORREF(int, int)>& expected)
{
    int wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            COLORREF want = expected(x, y), got = screen.At(left + x, top + y);
            bool ok = NearColour(got, want, 1) || (NearColour(want, kWhite, 1) && got == kHostColour);
            if (!ok && wrong++ == 0)
                first << "(" << x << "," << y << ") shows " << ColourText(got) << ", expected " << ColourText(want);
        }
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ, first " << first.str();
}

class SkinControls : public ::testing::Test {
protected:
    // The pointer off the host: where an earlier case left it over a control, the next control
    // made there would be hovered, and show its hot look, whenever Wine got to it.
    SkinControls() : host_(40, 40, 320, 200) { SetCursorPos(0, 0); }
    Capture Screen()
    {
        PumpMessages();
        return CaptureWindow(host_.Handle());
    }
    COLORREF ScreenAt(int x, int y) { return Screen().At(x, y); }
    void Post(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        PostMessageA(window, message, wParam, lParam);
    }
    TestHost host_;
};

// Picture 902, frame 0: clear, near-white, white, half-transparent black, red, blue.
TEST_F(SkinControls, OverWhiteLooksKeyOutExactlyWhite)
{
    CPngButton button;
    ASSERT_NE(button.Create(host_.Handle(), {10, 10, 16, 12}, "PngButton", kButtonStyle, 0, 2000, 902), nullptr);
    Capture screen = Screen();
    for (int y = 10; y < 12; ++y) {
        EXPECT_EQ(screen.At(10, y), kHostColour) << "a transparent pixel is white on the surface, keyed out";
        EXPECT_EQ(screen.At(11, y), kNearWhite) << "near-white stays";
        EXPECT_EQ(screen.At(12, y), kHostColour) << "opaque pure white is keyed out too";
        EXPECT_TRUE(NearColour(screen.At(13, y), RGB(127, 127, 127), 1))
            << "half black mixes with white, not with the host: " << ColourText(screen.At(13, y));
        EXPECT_EQ(screen.At(14, y), kRed);
        EXPECT_EQ(screen.At(15, y), kBlue);
    }
    EXPECT_EQ(screen.At(16, 10), kHostColour) << "the control ends at its width";

    SendMessageA(button.Handle(), WM_MOUSEHOVER, 0, 0);
    screen = Screen();
    for (int x = 10; x < 16; ++x) EXPECT_EQ(screen.At(x, 11), kGreen) << "hot look, column " << x;
}

// Picture 903 is 30 wide: the hot frame of a 20-wide button has only 10 columns.
TEST_F(SkinControls, AStripNarrowerThanTwoFramesLeavesTheRestOfTheHotLookWhite)
{
    CPngButton button;
    ASSERT_NE(button.Create(host_.Handle(), {10, 30, 30, 34}, "PngButton", kButtonStyle, 0, 2000, 903), nullptr);
    EXPECT_TRUE(LooksLike(Screen(), 10, 30, 20, 4, [](int, int) { return kRed; }));
    SendMessageA(button.Handle(), WM_MOUSEHOVER, 0, 0);
    // A change of look is copied straight to the window: where the new look is white, the old
    // one stays until the window is painted again.
    EXPECT_TRUE(LooksLike(Screen(), 10, 30, 10, 4, [](int, int) { return kBlue; }));
    InvalidateRect(host_.Handle(), nullptr, TRUE);
    EXPECT_TRUE(LooksLike(Screen(), 10, 30, 20, 4, [](int x, int) { return x < 10 ? kBlue : kHostColour; }));
}

// The back link is a 50 x 24 control on a strip of 25-pixel-high frames.
TEST_F(SkinControls, AControlLowerThanItsFrameCutsTheLastRow)
{
    CImage strip;
    ASSERT_TRUE(LoadPngResource(&strip, 214));
    ASSERT_EQ(strip.GetHeight(), 25);
    PremultiplyAlpha(strip);
    CPngButton back;
    ASSERT_NE(back.Create(host_.Handle(), {10, 50, 60, 74}, "backButton", kButtonStyle, 0, 2011, 214), nullptr);
    Capture screen = Screen();
    // Row for row as drawn, not scaled to the control; nothing below it.
    EXPECT_TRUE(LooksLike(screen, 10, 50, 50, 24, [&](int x, int y) { return OverWhite(strip, x, y, kHostColour); }));
    EXPECT_TRUE(LooksLike(screen, 10, 74, 50, 1, [](int, int) { return kHostColour; }));

    SendMessageA(back.Handle(), WM_MOUSEHOVER, 0, 0);
    EXPECT_TRUE(LooksLike(Screen(), 10, 50, 50, 24,
                          [&](int x, int y) { return OverWhite(strip, 50 + x, y, kHostColour); }));
}

// Hover with the cursor really over the button, press, release: only the release notifies.
TEST_F(SkinControls, ImageButtonLooksFollowTheMouseAndTheReleaseNotifiesOnce)
{
    CPngButton button;
    HWND window = button.Create(host_.Handle(), {100, 100, 106, 102}, "PngButton", kButtonStyle, 0, 2003, 902);
    ASSERT_NE(window, nullptr);
    auto hot = [&] { return ScreenAt(101, 100) == kGreen; };
    EXPECT_FALSE(hot());

    POINT inside = {102, 101};
    ClientToScreen(host_.Handle(), &inside);
    SetCursorPos(inside.x, inside.y);
    Post(window, WM_MOUSEMOVE, 0, MAKELPARAM(2, 1));
    EXPECT_TRUE(PumpUntil(hot)) << "the hover gives the hot look";

    Post(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 1));
    PumpMessages();
    EXPECT_EQ(ScreenAt(101, 100), kNearWhite) << "pressed: the normal look";
    EXPECT_TRUE(host_.clicks.empty());

    Post(window, WM_LBUTTONUP, 0, MAKELPARAM(2, 1));
    PumpMessages();
    EXPECT_TRUE(hot()) << "released: the hot look again";
    EXPECT_EQ(host_.clicks, std::vector<LPARAM>{2003});
    EXPECT_TRUE(host_.otherReleases.empty());

    SendMessageA(window, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(ScreenAt(101, 100), kNearWhite) << "left: the normal look";
}

TEST_F(SkinControls, EveryReleaseOverAButtonNotifiesWhereverThePressWas)
{
    CPngButton button;
    HWND window = button.Create(host_.Handle(), {100, 100, 106, 102}, "PngButton", kButtonStyle, 0, 2, 902);
    ASSERT_NE(window, nullptr);

    // A press elsewhere, released over the button: the button does not capture the mouse.
    Post(host_.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    Post(window, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    PumpMessages();
    EXPECT_EQ(host_.clicks, std::vector<LPARAM>{2});

    // A press on the button, released elsewhere: the release belongs to the host.
    host_.clicks.clear();
    Post(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    Post(host_.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(150, 150));
    PumpMessages();
    EXPECT_EQ(host_.clicks, std::vector<LPARAM>{MAKELPARAM(150, 150)}) << "no notification from the button";
    EXPECT_EQ(ScreenAt(101, 100), kNearWhite) << "the normal look stays";

    // Fast clicks: the second press of a pair comes as a double click.
    host_.clicks.clear();
    for (UINT press : {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}) {
        Post(window, press, MK_LBUTTON, MAKELPARAM(1, 1));
        Post(window, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    }
    PumpMessages();
    EXPECT_EQ(host_.clicks, std::vector<LPARAM>(4, 2));
}

TEST_F(SkinControls, CheckBoxStartsCheckedAndTogglesOncePerRelease)
{
    CImage box;
    ASSERT_TRUE(LoadPngResource(&box, 208));
    CCheckButton check;
    HWND window = check.Create(host_.Handle(), {10, 100, 130, 118}, "checkButton", kButtonStyle, 0, 2004,
                               "开机自动启动");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(check.state, 1);
    auto boxShows = [&](int frame) {
        return LooksLike(Screen(), 10, 101, 13, 13, [&](int x, int y) {
            COLORREF c = PixelOf(box, frame * 13 + x, y);
            return c == kWhite ? kHostColour : c;
        });
    };
    EXPECT_TRUE(boxShows(1)) << "checked";
    Capture screen = Screen();
    int ink = 0;
    for (int y = 100; y < 118; ++y)
        for (int x = 27; x < 130; ++x) ink += screen.At(x, y) != kHostColour;
    EXPECT_GT(ink, 40) << "the label is drawn right of the box";
    for (int y = 100; y < 118; ++y)
        for (int x = 23; x < 27; ++x) EXPECT_EQ(screen.At(x, y), kHostColour) << "the label starts at x 17";

    Post(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    PumpMessages();
    EXPECT_EQ(check.state, 1) << "a press does nothing";
    Post(window, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    PumpMessages();
    EXPECT_EQ(check.state, 0);
    EXPECT_TRUE(boxShows(0)) << "clear";
    Post(window, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    PumpMessages();
    EXPECT_EQ(check.state, 1);
    EXPECT_TRUE(boxShows(1));
    EXPECT_EQ(host_.clicks, (std::vector<LPARAM>{2004, 2004}));
}

TEST_F(SkinControls, LinkIsUnderlinedBlueTextAndNotifiesOnRelease)
{
    CTextButton link;
    HWND window = link.Create(host_.Handle(), {10, 140, 70, 160}, "protocol", kButtonStyle, 0, 2006, nullptr);
    ASSERT_NE(window, nullptr);
    Capture screen = Screen();
    int blue = 0, longestRun = 0;
    for (int y = 140; y < 160; ++y) {
        int run = 0;
        for (int x = 10; x < 70; ++x) {
            COLORREF c = screen.At(x, y);
            bool linkColour = c != kHostColour && GetBValue(c) > GetRValue(c) + 60;
            blue += linkColour;
            run = linkColour ? run + 1 : 0;
            longestRun = std::max(longestRun, run);
        }
    }
    EXPECT_GT(blue, 60) << "许可协议 in RGB(30,150,255)";
    EXPECT_GE(longestRun, 40) << "an underline below four characters of 12 pixels";

    Post(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PumpMessages();
    EXPECT_TRUE(host_.clicks.empty());
    Post(window, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    PumpMessages();
    EXPECT_EQ(host_.clicks, std::vector<LPARAM>{2006});
}

TEST_F(SkinControls, NormalImageCreatedHiddenShowsOnlyWhenShown)
{
    CNormalImage image; // picture 905 row 0: white, near-white, dark, red
    HWND window = image.Create(host_.Handle(), {200, 10, 204, 12}, "progress", WS_CHILD, 0, 1000, 905);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(LooksLike(Screen(), 200, 10, 4, 2, [](int, int) { return kHostColour; }));
    ShowWindow(window, SW_SHOW);
    Capture screen = Screen();
    EXPECT_EQ(screen.At(200, 10), kHostColour) << "white is keyed out";
    EXPECT_EQ(screen.At(201, 10), kNearWhite);
    EXPECT_EQ(screen.At(202, 10), RGB(10, 20, 30));
    EXPECT_EQ(screen.At(203, 10), RGB(200, 0, 0));
}

class PageControls : public ::testing::Test {
protected:
    PageControls() : page_(60, 60, 550, 400, true) { LoadPngResource(&background_, kPageBackgroundImageId); }
    Capture Screen()
    {
        PumpMessages();
        return CaptureWindow(page_.Handle());
    }
    COLORREF Background(int x, int y) const { return PixelOf(background_, x, y); }
    TestHost page_;
    CImage background_;
};

// Picture 904: left half transparent, right half opaque (0,128,255). The page draws a red
// bar over its background there; the control shows the background image, not the bar.
TEST_F(PageControls, AlphaImageShowsThePageBackgroundImageUnderItsTransparentPixels)
{
    ASSERT_FALSE(background_.IsNull());
    RECT rect = {100, 50, 120, 60};
    page_.PaintOver(rect, kRed);
    CAlphaImage image;
    ASSERT_NE(image.Create(page_.Handle(), rect, "LOGO", WS_CHILD | WS_VISIBLE, 0, 1000, 904), nullptr);
    EXPECT_TRUE(LooksLike(Screen(), 100, 50, 20, 10, [&](int x, int y) {
        return x < 10 ? Background(100 + x, 50 + y) : RGB(0, 128, 255);
    }));

    CAlphaImage missing; // no such picture: the background alone
    ASSERT_NE(missing.Create(page_.Handle(), {13, 13, 233, 48}, "LOGO", WS_CHILD | WS_VISIBLE, 0, 1000, 299),
              nullptr);
    EXPECT_TRUE(LooksLike(Screen(), 13, 13, 220, 35, [&](int x, int y) { return Background(13 + x, 13 + y); }));
}

TEST_F(PageControls, PercentDigitsStartAtTheirColumnAndReplaceTheLastValue)
{
    const RECT rect = {25, 270, 82, 310};
    CPercentStatic percent;
    ASSERT_NE(percent.Create(page_.Handle(), rect, "percentStatic", WS_CHILD | WS_VISIBLE, 0), nullptr);
    // Columns of the control where something other than the background shows.
    auto inkColumns = [&](const Capture& screen) {
        std::vector<int> columns;
        for (int x = 0; x < 57; ++x)
            for (int y = 0; y < 40; ++y)
                if (!NearColour(screen.At(25 + x, 270 + y), Background(25 + x, 270 + y), 2)) {
                    columns.push_back(x);
                    break;
                }
        return columns;
    };
    struct Case {
        int value, x;
    } cases[] = {{0, 40}, {9, 40}, {10, 20}, {99, 20}, {100, 0}, {10, 20}, {9, 40}};
    for (const Case& c : cases) {
        EXPECT_EQ(CPercentStatic::DigitsX(c.value), c.x);
        percent.SetPercent(c.value);
        // Drawn at once, before any message is handled.
        std::vector<int> columns = inkColumns(CaptureWindow(page_.Handle()));
        ASSERT_FALSE(columns.empty()) << c.value;
        EXPECT_GE(columns.front(), c.x) << c.value << ": nothing left of its column, no trace of the last value";
        EXPECT_LE(columns.front(), c.x + 6) << c.value;
        EXPECT_EQ(inkColumns(Screen()), columns) << c.value << ": a repaint shows the same";
    }
}

} // namespace
