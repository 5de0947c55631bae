// The skinned message dialogs run modally, driven by clicks posted to their buttons.
#include "engine/edition.h"
#include "platform/window_placement.h"
#include "skin/common_dlg.h"
#include "skin/quit_dlg.h"
#include "tests/support/modal_script.h"
#include "tests/support/stub_log.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Drives the skinned message and quit dialogs through ModalScript steps that each take the live
// dialog's handle while DoModal runs. Early steps record state (button layout, a pixel capture,
// the window rect or region) or poke the dialog with posted messages and real mouse input. The
// last step of every script clicks a button so DoModal returns. Assertions run only after that, on
// values the steps stored through captured references, so those locals must outlive the script.
// The quit tests point the stub log at a folder of their own and read it back to count the reports
// sent.
struct ChildButton {
    // Control id; ImageButtons sorts on it, so buttons[0] is always id 1 whatever the child window
    // order.
    int id;
    // Compared against fixed rects such as {114, 100, 186, 126}, so any change to the dialog
    // layout shows up here.
    RECT rect; // in the dialog's client coordinates
    HWND window;
};

// Walks every direct child of the dialog and keeps only those whose window class is
// "movani.PngButton", so static text and other controls never enter the list.
std::vector<ChildButton> ImageButtons(HWND dialog)
{
    std::vector<ChildButton> buttons;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // Zero-filled 64-byte buffer; a class name that is longer is cut short and so never
        // matches the compared name.
        char name[64] = {};
        GetClassNameA(child, name, sizeof name);
        if (std::string(name) != "movani.PngButton") continue;
        RECT rect;
        platform::WindowRectInParent(child, &rect);
        buttons.push_back({GetDlgCtrlID(child), rect, child});
    }
    std::sort(buttons.begin(), buttons.end(), [](auto& a, auto& b) { return a.id < b.id; });
    return buttons;
}

::testing::AssertionResult SameRect(const RECT& got, const RECT& want)
{
    // Returns an AssertionResult so a failed EXPECT_TRUE prints both rectangles instead of just
    // "false".
    if (EqualRect(&got, &want)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.left << "," << got.top << "," << got.right << "," << got.bottom
                                         << ") instead of (" << want.left << "," << want.top << "," << want.right
                                         << "," << want.bottom << ")";
}

// Clicks the dialog's button with this control id.
ModalScript::Step Click(int id)
{
    // The control is looked up only when the step runs, because the dialog does not exist yet when
    // the script is built.
    return [id](HWND dialog) { PostClick(GetDlgItem(dialog, id)); };
}

TEST(MessageDialogs, NoticeHasOneCentredButtonAndAnswersYes)
{
    std::vector<ChildButton> buttons;
    INT_PTR result;
    {
        // The inner block ends the script's lifetime before the result and the recorded buttons
        // are checked.
        ModalScript script({[&](HWND dialog) { buttons = ImageButtons(dialog); }, Click(1)});
        result = CCommonDlg("安装完成", 0).DoModal(nullptr);
    }
    EXPECT_EQ(result, IDYES);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].id, 1);
    // The button is 72 pixels wide (114 to 186), so its centre is 150, half of the dialog's
    // 300-pixel width.
    EXPECT_TRUE(SameRect(buttons[0].rect, {114, 100, 186, 126}));
}

TEST(MessageDialogs, QuestionAnswersYesOrNoByItsButtons)
{
    struct Case {
        int button;
        INT_PTR result;
    } cases[] = {{1, IDYES}, {2, IDNO}};
    for (const Case& c : cases) {
        std::vector<ChildButton> buttons;
        ModalScript script({[&](HWND dialog) { buttons = ImageButtons(dialog); }, Click(c.button)});
        EXPECT_EQ(CCommonDlg("要关闭正在运行的莫瓦吗？", CCommonDlg::kQuestion).DoModal(nullptr), c.result);
        ASSERT_EQ(buttons.size(), 2u);
        // Two 72-pixel buttons with an 18-pixel gap between them span 70 to 232, centred as a pair
        // on the dialog.
        EXPECT_TRUE(SameRect(buttons[0].rect, {70, 100, 142, 126}));
        EXPECT_TRUE(SameRect(buttons[1].rect, {160, 100, 232, 126}));
    }
}

// Only the dialog's buttons end it. A mouse release that only ends over the dialog (after a
// press elsewhere) carries a point in lParam and is no click; Esc, Enter and a close request
// have no command to end it either.
TEST(MessageDialogs, NothingButItsButtonsEndsTheDialog)
{
    struct Poke {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } pokes[] = {{WM_LBUTTONUP, 0, MAKELPARAM(150, 60)}, {WM_KEYDOWN, VK_ESCAPE, 0}, {WM_KEYUP, VK_ESCAPE, 0},
                 {WM_KEYDOWN, VK_RETURN, 0},             {WM_KEYUP, VK_RETURN, 0},  {WM_CLOSE, 0, 0}};
    // Kind 0 is the one-button notice and kQuestion the two-button form; in both, button 1 answers
    // IDYES.
    for (int kind : {0, CCommonDlg::kQuestion}) {
        bool stillUp = false;
        ModalScript script({[&](HWND dialog) {
                                // Every poke is posted in a single step; the following step then
                                // checks that the dialog is still visible.
                                for (const Poke& p : pokes) PostMessageA(dialog, p.message, p.wParam, p.lParam);
                            },
                            [&](HWND dialog) { stillUp = IsWindowVisible(dialog) != FALSE; }, Click(1)});
        EXPECT_EQ(CCommonDlg("第一行\n第二行", kind).DoModal(nullptr), IDYES);
        EXPECT_TRUE(stillUp) << kind;
    }
}

class QuitDialog : public ::testing::Test {
protected:
    // Each fixture sends stub starts to its own log and clears the path again on destruction, so
    // reports never leak between tests.
    QuitDialog() : folder_("quit") { SetStubLog(folder_ / "stub.log"); }
    ~QuitDialog() override { SetStubLog(""); }
    std::vector<StubStart> Reports() { return ReadStubLog(folder_ / "stub.log"); }
    TestFolder folder_;
};

TEST_F(QuitDialog, ContinueReturnsOkAndSendsNothing)
{
    std::vector<ChildButton> buttons;
    ModalScript script({[&](HWND dialog) { buttons = ImageButtons(dialog); }, Click(1)});
    EXPECT_EQ(CQuitDlg().DoModal(nullptr), IDOK);
    // Continue must start nothing, so the stub log stays empty.
    EXPECT_TRUE(Reports().empty());
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_TRUE(SameRect(buttons[0].rect, {70, 80, 142, 106}));
    EXPECT_TRUE(SameRect(buttons[1].rect, {160, 80, 232, 106}));
}

TEST_F(QuitDialog, QuitSendsExactlyOneCancelReportAndReturnsCancel)
{
    ModalScript script({Click(2)});
    EXPECT_EQ(CQuitDlg().DoModal(nullptr), IDCANCEL);
    std::vector<StubStart> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    const std::string& line = reports[0].commandLine;
    std::string arguments = EditionConstants::cancelReportArgs;
    // Only the tail of the command line is compared, so the program path in front of the arguments
    // may be anything.
    EXPECT_EQ(line.substr(line.size() - arguments.size()), arguments);

    // A second dialog in the same fixture: a stray release plus Continue must leave the report
    // count at the one already logged.
    ModalScript stray({[](HWND dialog) { PostMessageA(dialog, WM_LBUTTONUP, 0, MAKELPARAM(20, 20)); }, Click(1)});
    EXPECT_EQ(CQuitDlg().DoModal(nullptr), IDOK) << "a stray release neither quits nor reports";
    EXPECT_EQ(Reports().size(), 1u);
}

// The question is drawn at (70,40) in the dialog's green, ending with its full-width question mark.
TEST_F(QuitDialog, ShowsTheWholeQuestion)
{
    Capture screen;
    ModalScript script({[&](HWND dialog) { screen = CaptureWindow(dialog); }, Click(1)});
    EXPECT_EQ(CQuitDlg().DoModal(nullptr), IDOK);
    ASSERT_EQ(screen.width, 300);
    // The extents start inverted (left 300, right -1), so any green pixel narrows them; with no
    // ink at all, right stays -1 and the later checks fail.
    int left = 300, right = -1, top = 150, bottom = -1;
    // Rows 30 to 77 and columns 1 to 298 keep the green border out of the extent.
    for (int y = 30; y < 78; ++y)
        for (int x = 1; x < 299; ++x) { // inside the green border
            COLORREF c = screen.At(x, y);
            // A pixel counts as green text when its green channel exceeds both red and blue by
            // more than 50.
            if (GetGValue(c) > GetRValue(c) + 50 && GetGValue(c) > GetBValue(c) + 50) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    EXPECT_GE(left, 70);
    EXPECT_LE(left, 74);
    EXPECT_GE(top, 40);
    EXPECT_LE(bottom, 40 + 18);
    // Eleven characters of 14 pixels: 吗 ends near x 224; the question mark's ink lies beyond 212.
    EXPECT_GT(right, 212) << "the full-width question mark is drawn";
    // The upper bound is 70 + 11 * 14 = 224, the end of eleven 14-pixel characters.
    EXPECT_LT(right, 70 + 11 * 14);
}

// On the top-left, (0,0), (1,0) and (0,1) are cut while (2,1) stays; the bottom corners drop one
// pixel further along each edge.
TEST(MessageDialogs, CornersAreCutFromTheWindowRegion)
{
    // The top corners lose 2 pixels along the diagonal, the bottom ones 3.
    struct Point {
        int x, y;
        bool inside;
    } points[] = {{0, 0, false},     {1, 0, false},     {0, 1, false},     {299, 0, false},   {299, 1, false},
                  {0, 149, false},   {1, 149, false},   {0, 148, false},   {299, 149, false}, {298, 149, false},
                  {299, 148, false}, {3, 3, true},      {2, 1, true},      {298, 1, true},    {150, 0, true},
                  {150, 149, true},  {3, 149, true},    {296, 149, true},  {0, 75, true},     {299, 75, true}};
    RECT window = {};
    std::vector<bool> inside;
    ModalScript script({[&](HWND dialog) {
                            GetWindowRect(dialog, &window);
                            HRGN region = CreateRectRgn(0, 0, 0, 0);
                            // GetWindowRgn gives ERROR when the dialog has no region; inside then
                            // stays empty and the size assertion below fails.
                            if (GetWindowRgn(dialog, region) != ERROR)
                                for (const Point& p : points) inside.push_back(PtInRegion(region, p.x, p.y) != FALSE);
                            DeleteObject(region);
                        },
                        Click(1)});
    EXPECT_EQ(CQuitDlg().DoModal(nullptr), IDOK);
    EXPECT_EQ(window.right - window.left, 300);
    EXPECT_EQ(window.bottom - window.top, 150);
    ASSERT_EQ(inside.size(), std::size(points));
    for (std::size_t i = 0; i < inside.size(); ++i)
        EXPECT_EQ(inside[i], points[i].inside) << "(" << points[i].x << "," << points[i].y << ")";
}

// Rows of text ink inside the message box, grouped into lines, each with its horizontal extent.
struct InkLine {
    int top, bottom, left, right;
};

// Scans rows 25 to 89 and columns 30 to 269 for pixels whose green leads red and blue by more than
// 40, recording each inked row's horizontal extent.
std::vector<InkLine> TextLines(const Capture& screen)
{
    std::vector<InkLine> lines;
    // Starting far below row 25 makes the first inked row always open a new line.
    int lastRow = -10;
    for (int y = 25; y < 90; ++y) {
        int left = 300, right = -1;
        for (int x = 30; x < 270; ++x) {
            COLORREF c = screen.At(x, y);
            if (GetGValue(c) > GetRValue(c) + 40 && GetGValue(c) > GetBValue(c) + 40)
                left = std::min(left, x), right = std::max(right, x);
        }
        if (right < 0) continue;
        // A row joins the current line if it lies within two rows of the last inked one: one blank
        // row (say ink at 10, then 12) keeps the line, two blank rows (ink at 13) start a new one.
        if (y > lastRow + 2) lines.push_back({y, y, left, right});
        InkLine& line = lines.back();
        line.bottom = y, line.left = std::min(line.left, left), line.right = std::max(line.right, right);
        lastRow = y;
    }
    return lines;
}

TEST(MessageDialogs, MessageLinesAreCentredFromTheTopOfTheTextBox)
{
    Capture screen;
    ModalScript script({[&](HWND dialog) { screen = CaptureWindow(dialog); }, Click(1)});
    EXPECT_EQ(CCommonDlg("安装目录不能为空\n请重新选择\n是", 0).DoModal(nullptr), IDYES);
    std::vector<InkLine> lines = TextLines(screen);
    ASSERT_EQ(lines.size(), 3u);
    // The first line must begin within 5 pixels of the box top, so short text is not centred
    // vertically.
    EXPECT_LE(lines[0].top, 25 + 5) << "no vertical centring";
    int widths[3];
    for (int i = 0; i < 3; ++i) {
        widths[i] = lines[i].right - lines[i].left;
        // Each line's midpoint must lie within 3 pixels of x 150, the dialog's centre.
        EXPECT_NEAR((lines[i].left + lines[i].right) / 2.0, 150, 3) << "line " << i;
    }
    // The three lines hold 8, 5 and 1 characters, so their ink widths must strictly shrink.
    EXPECT_GT(widths[0], widths[1]);
    EXPECT_GT(widths[1], widths[2]);
}

TEST(MessageDialogs, ALineWiderThanTheBoxWraps)
{
    Capture screen;
    ModalScript script({[&](HWND dialog) { screen = CaptureWindow(dialog); }, Click(1)});
    // The single unbroken line is wider than columns 30 to 270, so it must wrap into exactly two
    // lines.
    CCommonDlg("安装路径中含有非法字符，请重新选择一个只含有合法字符的安装路径", 0).DoModal(nullptr);
    std::vector<InkLine> lines = TextLines(screen);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_GE(lines[0].left, 30);
    EXPECT_LT(lines[0].right, 270);
}

// Centred over a visible owner; over the work area without one; kept inside the work area.
TEST(MessageDialogs, PlacedOverTheOwnerOrTheWorkArea)
{
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    // The primary monitor's work area, excluding the taskbar, bounds every placement below.
    GetMonitorInfoA(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT work = monitor.rcWork;
    const RECT dialogSize = {0, 0, 300, 150};

    // Centring the 300x150 dialog over a 400x300 owner at (200,150) gives (200 + 50, 150 + 75) =
    // (250, 225).
    TestHost owner(200, 150, 400, 300);
    // This owner hangs past the work area's bottom-right, so the centred position is clamped to
    // work.right - 300, work.bottom - 150.
    TestHost edgeOwner(work.right - 100, work.bottom - 60, 400, 300);
    TestHost hiddenOwner(200, 150, 400, 300);
    // A hidden owner is treated like none: the dialog is centred on the work area.
    ShowWindow(hiddenOwner.Handle(), SW_HIDE);
    struct Case {
        HWND owner;
        POINT topLeft;
    } cases[] = {
        {owner.Handle(), {250, 225}},
        {edgeOwner.Handle(), {work.right - 300, work.bottom - 150}},
        {hiddenOwner.Handle(), platform::CenteredPosition(dialogSize, work, work)},
        {nullptr, platform::CenteredPosition(dialogSize, work, work)},
    };
    for (const Case& c : cases) {
        RECT placed = {};
        ModalScript script({[&](HWND dialog) { GetWindowRect(dialog, &placed); }, Click(1)});
        EXPECT_EQ(CCommonDlg("居中", 0).DoModal(c.owner), IDYES);
        EXPECT_EQ(placed.left, c.topLeft.x);
        EXPECT_EQ(placed.top, c.topLeft.y);
    }
}


void SendMouse(DWORD flags, POINT screen = {})
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    // Absolute coordinates are scaled to 0..65535 across the primary screen; on a 1920-wide screen
    // x 959 gives 959 * 65535 / 1919 = 32750. Without the flag, dx and dy stay 0 and the event
    // acts at the current cursor.
    if (flags & MOUSEEVENTF_ABSOLUTE) {
        input.mi.dx = screen.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
        input.mi.dy = screen.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
    }
    SendInput(1, &input, sizeof input);
}

// Drags with the real mouse from a point of the dialog, the message text included; each step
// runs on its own tick, inside the system's move loop once the press has started it.
TEST(MessageDialogs, DraggingTheSurfaceOrTheTextMovesTheDialog)
{
    // One grip is on bare surface near the bottom-left, the other inside the message text, which
    // must drag the dialog too.
    for (POINT grip : {POINT{20, 130}, POINT{150, 35}}) {
        RECT before = {}, after = {};
        POINT from = {};
        ModalScript script({[&](HWND dialog) {
                                GetWindowRect(dialog, &before);
                                from = {before.left + grip.x, before.top + grip.y};
                                SetCursorPos(from.x, from.y);
                            },
                            [&](HWND) { SendMouse(MOUSEEVENTF_LEFTDOWN); },
                            [&](HWND) { SetCursorPos(from.x + 20, from.y + 10); },
                            [&](HWND) { SetCursorPos(from.x + 40, from.y + 30); },
                            [&](HWND) { SendMouse(MOUSEEVENTF_LEFTUP); },
                            [&](HWND dialog) { GetWindowRect(dialog, &after); }, Click(1)});
        EXPECT_EQ(CCommonDlg("拖动", 0).DoModal(nullptr), IDYES);
        EXPECT_EQ(after.left - before.left, 40) << grip.x << "," << grip.y;
        EXPECT_EQ(after.top - before.top, 30) << grip.x << "," << grip.y;
    }
}

// A press on a button is the button's: the dialog stays put, and the release away from the
// button, over the dialog, is no click.
TEST(MessageDialogs, APressOnAButtonMovesNothingAndAReleaseElsewhereAnswersNothing)
{
    RECT before = {}, after = {};
    POINT from = {};
    bool stillUp = false;
    ModalScript script({[&](HWND dialog) {
                            GetWindowRect(dialog, &before);
                            // (150,113) lies inside the single button's rect {114, 100, 186, 126}.
                            from = {before.left + 150, before.top + 113}; // on 确定
                            SetCursorPos(from.x, from.y);
                        },
                        [&](HWND) { SendMouse(MOUSEEVENTF_LEFTDOWN); },
                        [&](HWND) { SetCursorPos(from.x + 40, from.y + 30); },
                        [&](HWND) { SendMouse(MOUSEEVENTF_LEFTUP); },
                        [&](HWND dialog) {
                            GetWindowRect(dialog, &after);
                            stillUp = IsWindowVisible(dialog) != FALSE;
                        },
                        Click(1)});
    EXPECT_EQ(CCommonDlg("按下按钮", 0).DoModal(nullptr), IDYES);
    EXPECT_TRUE(stillUp);
    // The whole window rect must be unchanged, not just its origin.
    EXPECT_TRUE(SameRect(after, before));
}

} // namespace
