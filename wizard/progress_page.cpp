#include "wizard/progress_page.h"

#include "engine/install_outcome.h"
#include "engine/install_state.h"
#include "engine/install_worker.h"
#include "platform/image.h"
#include "platform/process.h"
#include "platform/window_placement.h"
#include "platform/window_timers.h"
#include "skin/skin_image.h"
#include "wizard/finish_page.h"
#include "wizard/page_dialogs.h"

namespace {

constexpr int kRunnerFirstImageId = 221; // 221, 222, 223
constexpr int kFillImageId = 219;
constexpr int kRightEndImageId = 220;
constexpr int kLogoImageId = 202;
constexpr int kPictureImageId = 226;
constexpr int kImageControlId = 1000;

constexpr RECT kLogoRect = {13, 13, 233, 48};
constexpr RECT kPictureRect = {30, 100, 500, 270};
constexpr RECT kRightEndRect = {519, 341, 524, 354};
constexpr RECT kPercentRect = {25, 270, 82, 310};

// picture onto a fresh width x height surface compatible with the page; no alpha in these
// pictures, so the blend is a plain copy.
void PrepareStrip(platform::Surface& surface, HWND page, const CImage& picture, int width, int height)
{
    if (!surface.Create(page, width, height)) return;
    picture.AlphaBlend(surface.Dc(), 0, 0, width, height, 0, 0, width, height);
}

} // namespace

InstallWorkerStart DefaultInstallWorkerStart() { return {platform::StartDetachedThread, InstallWorker}; }

ThirdMainDlg::ThirdMainDlg(InstallWorkerStart worker) : worker_(worker) {}

void ThirdMainDlg::Initialise()
{
    HWND page = Handle();
    frame_.Attach(page, [this](FadeEnd end, std::uint32_t) {
        if (end == FadeEnd::RunFinishWindow) RunFinishWindow();
    });
    frame_.SetPageSize();
    frame_.MakeLayered();
    frame_.Centre(platform::ParentWindow(page));
    frame_.SetIcons();
    PrepareBar();

    logo_.Create(page, kLogoRect, "LOGO", WS_CHILD | WS_VISIBLE, 0, kImageControlId, kLogoImageId);
    picture_.Create(page, kPictureRect, "LOGO", WS_CHILD | WS_VISIBLE, 0, kImageControlId, kPictureImageId);
    rightEnd_.Create(page, kRightEndRect, "progress", WS_CHILD, 0, kImageControlId, kRightEndImageId);
    percent_.Create(page, kPercentRect, "percentStatic", WS_CHILD | WS_VISIBLE, 0);
    percent_.SetPercent(0);

    StartInstall();
    display_.progressValue = 0.0;
}

void ThirdMainDlg::PrepareBar()
{
    HWND page = Handle();
    CImage runner[3];
    CImage fill;
    CImage rightEnd; // the right end control loads its own picture
    for (int i = 0; i < 3; ++i) LoadPngResource(&runner[i], kRunnerFirstImageId + i);
    LoadPngResource(&fill, kFillImageId);
    LoadPngResource(&rightEnd, kRightEndImageId);

    display_ = ProgressDisplay{};
    windowDC_.emplace(page);
    for (int i = 0; i < 3; ++i) PrepareStrip(frameDC_[i], page, runner[i], kRunnerWidth, kBarHeight);
    PrepareStrip(fillDC_, page, fill, 1, kBarHeight);
}

// A worker that cannot be started would leave the bar waiting at 94 % for ever. The install
// then runs here, before the page is shown, so the user still gets a finished install and the
// display afterwards runs straight through to the end.
void ThirdMainDlg::StartInstall()
{
    if (!worker_.routine) return;
    if (worker_.start && worker_.start(worker_.routine)) return;
    worker_.routine(nullptr);
}

void ThirdMainDlg::ProgressTick()
{
    ::ProgressTick tick = StepProgress(display_, installState.installDone.load(std::memory_order_acquire));
    display_ = tick.display;
    if (tick.percent) percent_.SetPercent(*tick.percent);
    if (tick.complete) {
        platform::ShowWindowAs(rightEnd_.Handle(), SW_SHOW);
        PaintBar();
        percent_.SetPercent(100);
        platform::StopWindowTimer(Handle(), kProgressTimerId);
        frame_.StartFade(kFadeOutTimerId);
        PaintBar();
        return;
    }
    PaintBar();
}

// The bar goes straight into the window's DC whatever needs repainting; BeginPaint and EndPaint
// only validate the window.
void ThirdMainDlg::PaintBar()
{
    PaintScope paint(Handle());
    if (!windowDC_) return;
    HDC dc = windowDC_->Get();
    BarPaint bar = ::PaintBar(display_);
    platform::StretchArea(dc, kFillLeft, kBarTop, bar.fillWidth, kBarHeight, fillDC_.Dc(), 0, 0, 1, kBarHeight);
    if (bar.runnerShown)
        platform::CopyArea(dc, bar.runnerX, kBarTop, kRunnerWidth, kBarHeight, frameDC_[bar.runnerFrame].Dc(), 0,
                           0);
}

// Only a complete install gets the completion notice and the client started; any other ends
// the process with the status that says so, after a notice in the same style.
void ThirdMainDlg::RunFinishWindow()
{
    if (installState.outcome == InstallOutcome::Complete) {
        CFinishDlg finish;
        finish.DoModal(platform::ActiveWindow());
        return;
    }
    TellUser(kInstallIncompleteText);
    pageProcessExit(static_cast<std::uint32_t>(FailedInstallExitStatus(installState.outcome)));
}

LRESULT ThirdMainDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    switch (message) {
    case WM_INITDIALOG:
        Initialise();
        return TRUE;
    case WM_TIMER:
        if (wParam != kProgressTimerId) break;
        ProgressTick();
        return 0;
    case WM_PAINT:
        PaintBar();
        return 0;
    default:
        break;
    }
    LRESULT result = 0;
    if (frame_.Handle(message, wParam, lParam, result)) return result;
    if (HandleBackground(message, wParam, lParam, result)) return result;
    handled = false;
    return 0;
}
