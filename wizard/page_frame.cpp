/*
 * Gives every wizard page its shared window behaviour through one PageFrame per page, attached to
 * its window first because every step acts on window_. Fades run on window timers: StartFade
 * zeroes fadeStep_ and starts a timer, and each WM_TIMER tick looks the timer up in the page's
 * table. It then sets the layered alpha from the fade formula and, on the last tick, carries out
 * that row's end action. fadeStep_ is one counter shared by all of a page's fade timers. Close
 * requests, title-button clicks and dragging also arrive through Handle.
 */
#include "wizard/page_frame.h"

#include "platform/mouse_input.h"
#include "platform/process.h"
#include "platform/window_placement.h"
#include "platform/window_timers.h"
#include "skin/quit_dlg.h"
#include "wizard/show_at_position.h"

namespace {

constexpr int kMainPageWidth = 550;
constexpr int kMainPageHeight = 400;
constexpr int kFinishWidth = 306;
constexpr int kFinishHeight = 93;

constexpr RECT kMinimiseRect = {480, 13, 510, 33};
constexpr RECT kCloseRect = {510, 13, 540, 33};
constexpr int kMinimiseImageId = 207;
constexpr int kCloseImageId = 205;
constexpr DWORD kTitleButtonStyle = WS_CHILD | WS_VISIBLE | SS_NOTIFY;
constexpr char kMinimiseName[] = "minisizeButton";

void ExitThroughRunTime(std::uint32_t exitCode) { platform::EndProcess(exitCode); }

bool IsMainPage(WizardPage page) { return page != WizardPage::CFinishDlg; }
// Only the welcome and custom-install pages can be closed by the user.
bool HasCloseRequest(WizardPage page)
{
    return page == WizardPage::FirstMainDlg || page == WizardPage::SecondMainDlg;
}

} // namespace

// Both the ExitProcess fade end here and the progress page's failed-install path go through this
// pointer.
PageProcessExit pageProcessExit = &ExitThroughRunTime;

PageFrame::PageFrame(WizardPage page) : page_(page) {}

void PageFrame::Attach(HWND window, FadeEndHandler onFadeEnd)
{
    window_ = window;
    onFadeEnd_ = std::move(onFadeEnd);
}

void PageFrame::SetPageSize()
{
    if (IsMainPage(page_))
        platform::MoveWindowTo(window_, 0, 0, kMainPageWidth, kMainPageHeight);
    else
        platform::MoveWindowTo(window_, 0, 0, kFinishWidth, kFinishHeight);
}

void PageFrame::MakeLayered() { platform::AddExtendedStyle(window_, WS_EX_LAYERED); }
void PageFrame::Centre(HWND reference) { platform::CenterWindow(window_, reference); }
void PageFrame::SetTitle(const char* text) { platform::SetWindowTitle(window_, text); }
void PageFrame::SetIcons() { icons_ = platform::SetWindowIcons(window_, kPageIconId); }

void PageFrame::CreateTitleButtons(const char* closeName)
{
    minimiseButton_.Create(window_, kMinimiseRect, kMinimiseName, kTitleButtonStyle, 0, kMinimiseButtonId,
                           kMinimiseImageId);
    closeButton_.Create(window_, kCloseRect, closeName, kTitleButtonStyle, 0, kCloseButtonId, kCloseImageId);
}

void PageFrame::StartFade(std::uint32_t timerId)
{
    const FadeTimer* timer = FindFadeTimer(page_, timerId);
    // A timer the page has no row for is ignored, and fadeStep_ is left as it was.
    if (!timer) return;
    fadeStep_ = 0;
    platform::StartWindowTimer(window_, timerId, timer->intervalMs);
}

bool PageFrame::RunFadeTick(std::uint32_t timerId)
{
    const FadeTimer* timer = FindFadeTimer(page_, timerId);
    if (!timer) return false;
    // Only the finish window's fade-out has a pause: its first tick blocks the thread for 500 ms
    // before any alpha change.
    if (timer->pauseBeforeFirstTickMs != 0 && fadeStep_ == 0) platform::SleepFor(timer->pauseBeforeFirstTickMs);

    FadeTick tick = FadeTickAt(timer->formula, fadeStep_);
    platform::SetLayeredAlpha(window_, tick.alpha);
    fadeStep_ = tick.nextStep;
    if (!tick.over) return true;

    // A modal run that ends takes its window and the window's timers with it.
    if (timer->end != FadeEnd::EndModalRun) platform::StopWindowTimer(window_, timerId);
    switch (timer->end) {
    case FadeEnd::KillTimer:
        break;
    case FadeEnd::Hide:
        platform::ShowWindowAs(window_, SW_HIDE);
        break;
    case FadeEnd::ExitProcess:
        pageProcessExit(0);
        break;
    case FadeEnd::StartFadeOut:
        // The finish fade-in ends here: the step goes back to 0 and the fade-out timer starts at
        // 66 ms, so its first tick takes the pause above.
        fadeStep_ = 0;
        [[fallthrough]];
    case FadeEnd::StartProgress:
        platform::StartWindowTimer(window_, timer->next.id, timer->next.intervalMs);
        break;
    case FadeEnd::EndModalRun:
    case FadeEnd::RunFinishWindow:
    case FadeEnd::FinishClosing:
        // These ends need the page itself. The frame only passes on the end and the timer id, and
        // does nothing when no handler was attached.
        if (onFadeEnd_) onFadeEnd_(timer->end, timerId);
        break;
    }
    return true;
}

void PageFrame::RequestClose()
{
    // The welcome page owns its confirmation; the custom-install page, on its own thread, lets
    // the active window own it.
    HWND owner = page_ == WizardPage::FirstMainDlg ? window_ : platform::ActiveWindow();
    CQuitDlg confirmation;
    // Only an IDCANCEL answer starts the close fade; on both closable pages that row ends the
    // process.
    if (confirmation.DoModal(owner) == IDCANCEL) StartFade(kCloseTimerId);
}

void PageFrame::OnShowWindow(WPARAM wParam, LPARAM lParam)
{
    if (page_ == WizardPage::FirstMainDlg && wParam == kShowAtPositionRequest) {
        ScreenPosition position = UnpackShowPosition(lParam);
        platform::MoveWindowTo(window_, position.left, position.top, kMainPageWidth, kMainPageHeight);
        platform::ShowWindowAs(window_, SW_SHOW);
    }
    // Runs for every WM_SHOWWINDOW, showing or hiding, and restarts the fade-in from step 0.
    StartFade(kFadeInTimerId);
}

bool PageFrame::Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    switch (message) {
    case WM_SHOWWINDOW:
        OnShowWindow(wParam, lParam);
        result = page_ == WizardPage::CFinishDlg ? 1 : 0;
        return true;
    case WM_TIMER:
        return RunFadeTick(static_cast<std::uint32_t>(wParam));
    case WM_LBUTTONDOWN:
        if (IsMainPage(page_)) platform::StartCaptionDrag(window_, lParam);
        return false;
    case WM_LBUTTONUP:
        // A title-button click counts only when wParam is 0 and lParam holds one of the two button
        // ids; anything else falls through unhandled.
        if (!HasCloseRequest(page_) || wParam != 0) return false;
        if (lParam == kMinimiseButtonId) {
            platform::ShowWindowAs(window_, SW_MINIMIZE);
            return true;
        }
        if (lParam == kCloseButtonId) {
            RequestClose();
            return true;
        }
        return false;
    case WM_CLOSE:
        // On the progress and finish pages WM_CLOSE goes on to default processing.
        if (!HasCloseRequest(page_)) return false;
        RequestClose();
        return true;
    default:
        return false;
    }
}
