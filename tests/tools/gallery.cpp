// The skin gallery: every control of the kit in each of its looks, at the places the wizard's
// pages give them, and both message dialogs in each of their kinds, captured into BMP files
// for a person to look at.
//
//     gallery.exe OUT_DIR        (./dev screens runs it under Xvfb and converts to PNG)
#include "skin/alpha_image.h"
#include "skin/check_button.h"
#include "skin/common_dlg.h"
#include "skin/normal_image.h"
#include "skin/percent_static.h"
#include "skin/png_button.h"
#include "skin/quit_dlg.h"
#include "skin/text_button.h"
#include "tests/support/modal_script.h"
#include "tests/support/test_window.h"
#include "engine/install_state.h"
#include "wizard/finish_page.h"
#include "wizard/progress_page.h"
#include "skin/skin_image.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kPageColour = RGB(248, 250, 248); // the page background's plain area
constexpr int kPageWidth = 550;
constexpr int kPageHeight = 400;

std::string outDir;
int failures = 0;

void Save(const Capture& capture, const char* name)
{
    std::string path = outDir + "\\" + name + ".bmp";
    if (capture.width <= 0 || !capture.SaveBmp(path)) {
        std::fprintf(stderr, "gallery: could not write %s\n", path.c_str());
        ++failures;
        return;
    }
    std::printf("%s\n", name);
}

void SavePage(const TestHost& page, const char* name)
{
    PumpMessages();
    Save(CaptureWindow(page.Handle()), name);
}

// The controls of the pages, each kept alive as long as its page.
struct Controls {
    std::vector<std::unique_ptr<CPngButton>> buttons;
    std::vector<std::unique_ptr<CCheckButton>> checks;
    std::vector<std::unique_ptr<CAlphaImage>> images;
    std::unique_ptr<CTextButton> link;

    HWND Button(HWND page, RECT rect, const char* name, int id, int image)
    {
        buttons.push_back(std::make_unique<CPngButton>());
        return buttons.back()->Create(page, rect, name, kButtonStyle, 0, id, image);
    }
    CCheckButton& Check(HWND page, RECT rect, const char* name, int id, const char* label)
    {
        checks.push_back(std::make_unique<CCheckButton>());
        checks.back()->Create(page, rect, name, kButtonStyle, 0, id, label);
        return *checks.back();
    }
    void Image(HWND page, RECT rect, int image)
    {
        images.push_back(std::make_unique<CAlphaImage>());
        images.back()->Create(page, rect, "LOGO", kImageStyle, 0, 1000, image);
    }
    // Shows every image button's look under the mouse and clears every check box.
    void Hover()
    {
        for (auto& button : buttons) SendMessageA(button->Handle(), WM_MOUSEHOVER, 0, 0);
        for (auto& check : checks) PostMessageA(check->Handle(), WM_LBUTTONUP, 0, 0);
        PumpMessages();
    }
};

// The welcome page's controls over the page background.
void WelcomePage()
{
    TestHost page(20, 20, kPageWidth, kPageHeight, true);
    HWND window = page.Handle();
    Controls c;
    c.Image(window, {13, 13, 233, 48}, 202);
    c.Image(window, {35, 160, 275, 280}, 227);
    c.Button(window, {300, 170, 504, 236}, "PngButton", 2000, 206);
    c.Button(window, {480, 13, 510, 33}, "minisizeButton", 2001, 207);
    c.Button(window, {510, 13, 540, 33}, "closeButton", 2002, 205);
    c.Check(window, {300, 250, 390, 265}, "checkButton", 2004, "已阅读并同意");
    c.link = std::make_unique<CTextButton>();
    c.link->Create(window, {395, 249, 450, 265}, "protocol", kButtonStyle, 0, 2005, nullptr);
    c.Button(window, {450, 360, 530, 384}, "customInstall", 2003, 209);
    SavePage(page, "01_welcome_controls");
    c.Hover();
    SavePage(page, "02_welcome_controls_hot");
}

// The custom-install page's controls (the folder frame and label are the page's own drawing).
void CustomInstallPage()
{
    TestHost page(20, 20, kPageWidth, kPageHeight, true);
    HWND window = page.Handle();
    Controls c;
    c.Image(window, {13, 13, 233, 48}, 202);
    c.Button(window, {480, 13, 510, 33}, "minisizeButton", 2001, 207);
    c.Button(window, {510, 13, 540, 33}, "minisizeButton", 2002, 205);
    c.Button(window, {350, 230, 494, 278}, "installButton", 2008, 212);
    c.Button(window, {421, 145, 497, 177}, "installButton", 2007, 211);
    c.Check(window, {105, 230, 240, 245}, "quicklaunch", 2010, "自动创建快捷方式");
    c.Check(window, {105, 255, 240, 270}, "autorun", 2009, "开机自动运行");
    c.Button(window, {20, 360, 70, 384}, "backButton", 2011, 214);
    SavePage(page, "03_custom_install_controls");
    c.Hover();
    SavePage(page, "04_custom_install_controls_hot");
}

// The progress page's controls: the promotional picture, the percentage and the bar's end.
void ProgressPage()
{
    TestHost page(20, 20, kPageWidth, kPageHeight, true);
    HWND window = page.Handle();
    Controls c;
    c.Image(window, {13, 13, 233, 48}, 202);
    c.Image(window, {30, 100, 500, 270}, 226);
    CNormalImage end;
    end.Create(window, {519, 341, 524, 354}, "progress", WS_CHILD, 0, 1000, 220);
    CPercentStatic percent;
    percent.Create(window, {25, 270, 82, 310}, "percentStatic", kImageStyle, 0);
    percent.SetPercent(0);
    SavePage(page, "05_progress_controls_0");
    percent.SetPercent(42);
    ShowWindow(end.Handle(), SW_SHOW);
    SavePage(page, "06_progress_controls_42_end_shown");
}

// The percentage at one, two and three digits, each control over its own piece of background.
void PercentValues()
{
    TestHost page(20, 20, kPageWidth, kPageHeight, true);
    const int values[] = {0, 9, 10, 42, 99, 100};
    std::vector<std::unique_ptr<CPercentStatic>> statics;
    for (int i = 0; i < 6; ++i) {
        int left = 25 + (i % 3) * 120, top = 200 + (i / 3) * 60;
        statics.push_back(std::make_unique<CPercentStatic>());
        statics.back()->Create(page.Handle(), {left, top, left + 57, top + 40}, "percentStatic", kImageStyle, 0);
        statics.back()->SetPercent(values[i]);
        page.Label(left, top + 42, "SetPercent(" + std::to_string(values[i]) + ")");
    }
    PumpMessages();
    Save(CaptureWindowArea(page.Handle(), {0, 180, 400, 320}), "07_percent_0_9_10_42_99_100");
}

// Every image button's strip, normal look on the left and the look under the mouse on the right.
void ButtonSheet()
{
    struct Strip {
        int id, width, height;
    } strips[] = {{205, 30, 20},  {207, 30, 20},  {206, 204, 66}, {209, 80, 24},  {211, 76, 32},  {212, 144, 48},
                  {214, 50, 24},  {216, 72, 26},  {217, 72, 26},  {228, 72, 26},  {229, 72, 26},  {230, 72, 26}};
    TestHost sheet(20, 20, 520, 500, false, kPageColour);
    Controls normal, hot;
    int top = 8;
    for (const Strip& s : strips) {
        sheet.Label(8, top + s.height / 2 - 6, std::to_string(s.id));
        normal.Button(sheet.Handle(), {50, top, 50 + s.width, top + s.height}, "PngButton", s.id, s.id);
        hot.Button(sheet.Handle(), {280, top, 280 + s.width, top + s.height}, "PngButton", s.id, s.id);
        top += s.height + 8;
    }
    sheet.Label(50, top, "normal");
    sheet.Label(280, top, "under the mouse");
    hot.Hover();
    SavePage(sheet, "08_image_buttons");
}

// Check boxes ticked and clear, and the licence link.
void CheckAndLink()
{
    TestHost sheet(20, 20, 260, 80, false, kPageColour);
    Controls c;
    c.Check(sheet.Handle(), {10, 10, 100, 25}, "checkButton", 2004, "已阅读并同意");
    CCheckButton& clear = c.Check(sheet.Handle(), {10, 35, 145, 50}, "autorun", 2009, "开机自动运行");
    PostMessageA(clear.Handle(), WM_LBUTTONUP, 0, 0);
    c.link = std::make_unique<CTextButton>();
    c.link->Create(sheet.Handle(), {150, 9, 205, 25}, "protocol", kButtonStyle, 0, 2005, nullptr);
    sheet.Label(10, 58, "state 1, state 0, and the link");
    SavePage(sheet, "09_check_boxes_and_link");
}

// A message dialog over a page, its window region applied so that the cut corners show the page.
// Both are read from their own windows: what the screen shows may lag behind them.
Capture DialogOverPage(HWND dialog, HWND page)
{
    Capture shot = CaptureWindow(page);
    Capture top = CaptureWindow(dialog);
    RECT placed;
    GetWindowRect(dialog, &placed);
    POINT origin = {placed.left, placed.top};
    ScreenToClient(page, &origin);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    bool shaped = GetWindowRgn(dialog, region) != ERROR;
    for (int y = 0; y < top.height; ++y)
        for (int x = 0; x < top.width; ++x) {
            int px = origin.x + x, py = origin.y + y;
            if (px < 0 || py < 0 || px >= shot.width || py >= shot.height) continue;
            if (shaped && !PtInRegion(region, x, y)) continue;
            shot.pixels[static_cast<std::size_t>(py) * shot.width + px] = top.pixels[static_cast<std::size_t>(y) * top.width + x];
        }
    DeleteObject(region);
    RECT crop = {origin.x - 10, origin.y - 10, origin.x + top.width + 10, origin.y + top.height + 10};
    Capture cropped;
    cropped.width = crop.right - crop.left;
    cropped.height = crop.bottom - crop.top;
    for (int y = crop.top; y < crop.bottom; ++y)
        for (int x = crop.left; x < crop.right; ++x) {
            COLORREF c = shot.At(x, y);
            cropped.pixels.push_back(c == CLR_INVALID ? 0 : (GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c)));
        }
    return cropped;
}

template <class Dialog>
void DialogShot(Dialog&& dialog, const char* name, int hoverButton = 0)
{
    TestHost owner(20, 20, kPageWidth, kPageHeight, true);
    PumpMessages();
    ModalScript script({[&](HWND window) {
                            if (hoverButton) {
                                SendMessageA(GetDlgItem(window, hoverButton), WM_MOUSEHOVER, 0, 0);
                                PaintNow(window);
                            }
                            Save(DialogOverPage(window, owner.Handle()), name);
                        },
                        [](HWND window) { PostClick(GetDlgItem(window, 1)); }});
    if (dialog.DoModal(owner.Handle()) == ModalScript::kGaveUp) ++failures;
}

void Dialogs()
{
    DialogShot(CCommonDlg("莫瓦安装程序已经在运行\n只能运行一个", 0), "10_notice");
    DialogShot(CCommonDlg("磁盘空间不够\n请选择其它安装路径\n确保磁盘有20M的空间", 0), "11_notice_three_lines");
    DialogShot(CCommonDlg("安装路径存在非法字符串\n路径名称中不能包含一下字符\n/ : * ? \" < > |", 0),
               "12_notice_illegal_characters", 1);
    DialogShot(CCommonDlg("安装程序检测到莫瓦正在运行\n是否关闭程序继续安装？", CCommonDlg::kQuestion), "13_question");
    DialogShot(CCommonDlg("文件夹已经存在\n是否覆盖原有内容？", CCommonDlg::kQuestion), "14_question_yes_hot", 1);
    DialogShot(CQuitDlg(), "15_quit");
    DialogShot(CQuitDlg(), "16_quit_quit_hot", 2);
}

DWORD WINAPI NoInstall(void*) { return 0; }
bool StartElsewhere(DWORD(WINAPI*)(void*)) { return true; }

void Ticks(HWND window, UINT_PTR id, int count)
{
    for (int i = 0; i < count; ++i) SendMessageA(window, WM_TIMER, id, 0);
}

// The wizard's progress page at a few moments of an install, and the completion notice over it.
// The page's own timers are stopped so that only the ticks sent here move it.
void WizardProgress()
{
    ResetInstallState();
    TestHost owner(40, 40, kPageWidth, kPageHeight, true);
    ThirdMainDlg page({StartElsewhere, NoInstall});
    HWND window = page.Create(owner.Handle());
    ShowWindow(window, SW_SHOW);
    Ticks(window, kFadeInTimerId, 18);
    KillTimer(window, kFadeInTimerId);
    KillTimer(window, kProgressTimerId);
    auto shot = [&](const char* name) {
        InvalidateRect(window, nullptr, TRUE);
        PumpMessages();
        Save(CaptureWindow(window), name);
    };
    shot("20_progress_page_start");
    Ticks(window, kProgressTimerId, 120);
    shot("21_progress_page_tick_120");
    Ticks(window, kProgressTimerId, 200);
    shot("22_progress_page_waiting_at_94");
    installState.installDone = true;
    Ticks(window, kProgressTimerId, 30);
    KillTimer(window, kFadeOutTimerId);
    shot("23_progress_page_complete");

    CFinishDlg finish;
    HWND notice = finish.Create(window);
    ShowWindow(notice, SW_SHOW);
    Ticks(notice, kFadeInTimerId, 18);
    KillTimer(notice, kFadeInTimerId);
    KillTimer(notice, kFadeOutTimerId);
    PumpMessages();
    Save(CaptureWindow(notice), "24_finish_notice");
    RECT area = {};
    GetWindowRect(window, &area);
    Save(CaptureScreen(area), "25_finish_notice_over_the_progress_page");
    ResetInstallState();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: gallery OUT_DIR\n");
        return 2;
    }
    outDir = argv[1];
    CreateDirectoryA(outDir.c_str(), nullptr);
    WelcomePage();
    CustomInstallPage();
    ProgressPage();
    PercentValues();
    ButtonSheet();
    CheckAndLink();
    Dialogs();
    WizardProgress();
    return failures == 0 ? 0 : 1;
}
