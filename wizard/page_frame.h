// What every page of the wizard shares: its size, layered style, centring, title and icons; the
// alpha fades and the timers that drive them; dragging by the background; the minimise and close
// buttons with the close request; and the show-at-position request of the welcome page.
//
// How a page uses it:
//
//     class ThirdMainDlg : public CDialogImpl<ThirdMainDlg>, public CThirdBkgnd<ThirdMainDlg> {
//         PageFrame frame_{WizardPage::ThirdMainDlg};
//         LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override
//         {
//             if (message == WM_INITDIALOG) {
//                 frame_.Attach(Handle(), [this](FadeEnd end, std::uint32_t id) { OnFadeEnd(end, id); });
//                 frame_.SetPageSize();
//                 frame_.MakeLayered();
//                 frame_.Centre(platform::ParentWindow(Handle()));
//                 frame_.SetIcons();
//                 ...                               // the page's own controls
//                 return TRUE;
//             }
//             if (message == WM_TIMER && wParam == kProgressTimerId) { ...; return 0; } // own messages
//             LRESULT result = 0;
//             if (frame_.Handle(message, wParam, lParam, result)) return result;       // shared ones
//             if (HandleBackground(message, wParam, lParam, result)) return result;     // the painter
//             handled = false;                                                          // the default
//             return 0;
//         }
//     };
//
// Handle answers WM_SHOWWINDOW (fade-in; on the welcome page the show-at-position request first),
// WM_TIMER of the page's fade timers (the end actions a frame can do itself: kill the timer, hide,
// start the next timer, end the process; the others, EndModalRun, RunFinishWindow and
// FinishClosing, go to the page's callback after the timer has been killed), the click
// notifications of the title buttons and WM_CLOSE on the welcome and custom-install pages. A
// WM_LBUTTONDOWN on a main page starts the drag and is still reported unhandled, so the page's
// painter and the default processing see it too.
#pragma once

#include "platform/window_look.h"
#include "skin/png_button.h"
#include "wizard/page_timers.h"

#include <windows.h>

#include <cstdint>
#include <functional>

inline constexpr int kPageIconId = 128;
inline constexpr int kMinimiseButtonId = 2001;
inline constexpr int kCloseButtonId = 2002;

// How the process ends when a page ends it (exit code 0). The program exits through the run
// time; a test puts a recorder here so that the page's last ticks can be watched.
using PageProcessExit = void (*)(std::uint32_t exitCode);
extern PageProcessExit pageProcessExit;

class PageFrame {
public:
    using FadeEndHandler = std::function<void(FadeEnd end, std::uint32_t timerId)>;

    explicit PageFrame(WizardPage page);

    WizardPage Page() const { return page_; }
    // The window the frame works on, and who hears of the page's own fade ends.
    void Attach(HWND window, FadeEndHandler onFadeEnd = {});
    HWND Window() const { return window_; }

    // The set-up steps, for each page to call in its own order.
    // MoveWindow(0, 0, width, height): 550 x 400 for the main pages, 306 x 93 for the finish window.
    void SetPageSize();
    void MakeLayered();
    // Over reference, or over the owner when reference is null (see platform::CenterWindow).
    void Centre(HWND reference = nullptr);
    void SetTitle(const char* text);
    // Icon 128 at the big and small sizes; the frame keeps them for the window's life.
    void SetIcons();
    // The minimise (2001, image 207) and close (2002, image 205) buttons of the welcome and
    // custom-install pages; closeName is the close button's window name.
    void CreateTitleButtons(const char* closeName);

    // fadeStep := 0, then timer id at the page's interval for it.
    void StartFade(std::uint32_t timerId);
    // One tick of timer id; false when the page does not fade with that timer.
    bool RunFadeTick(std::uint32_t timerId);
    std::int32_t FadeStep() const { return fadeStep_; }

    // The cancel confirmation (CQuitDlg); confirmed, the page fades out and the process ends.
    void RequestClose();

    // The shared messages; true when answered, with the answer in result.
    bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    void OnShowWindow(WPARAM wParam, LPARAM lParam);

    WizardPage page_;
    HWND window_ = nullptr;
    FadeEndHandler onFadeEnd_;
    std::int32_t fadeStep_ = 0;
    platform::WindowIcons icons_;
    CPngButton minimiseButton_;
    CPngButton closeButton_;
};
