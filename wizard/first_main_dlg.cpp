/*
 * Handles the welcome page's messages and clicks, and keeps two installs from starting. The
 * per-page flag leaving_ turns away clicks while the page fades out or shows a check's message.
 * The atomic customPageOpen is shared with the custom-install page's thread: CustomInstall sets it
 * before starting pageRunner, and pageRunner clears it when the page ends. QuickInstall runs the
 * folder checks, then fades out and runs the progress page.
 */
#include "wizard/first_main_dlg.h"

#include "engine/edition.h"
#include "engine/folder_rules.h"
#include "engine/install_state.h"
#include "engine/running_client.h"
#include "engine/usage_reports.h"
#include "platform/app_module.h"
#include "platform/shell_execute.h"
#include "platform/ui_thread.h"
#include "platform/window_placement.h"
#include "platform/window_timers.h"
#include "wizard/folder_checks.h"
#include "wizard/page_dialogs.h"
#include "wizard/second_main_dlg.h"
#include "wizard/progress_launch.h"
#include "wizard/show_at_position.h"
#include "skin/skin_image.h"

#include <atomic>

namespace {

// From the click that starts the custom-install page's thread until that thread ends.
std::atomic<bool> customPageOpen{false};

} // namespace

FirstMainDlg::ThreadStarter FirstMainDlg::startPageThread = platform::StartThreadWith;

bool FirstMainDlg::PreTranslateMessage(MSG* message) { return platform::RouteDialogMessage(Handle(), message); }

LRESULT FirstMainDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    switch (message) {
    case WM_INITDIALOG:
        SetUp();
        return TRUE;
    case WM_LBUTTONUP:
        // A release whose wParam carries any flag is not treated as a click; for these controls
        // lParam holds the clicked control's id.
        if (wParam != 0) break;
        OnClick(static_cast<int>(lParam));
        return 0;
    case WM_SHOWWINDOW:
        // Back from the custom-install page: the page is the user's again (the frame shows it).
        if (wParam == kShowAtPositionRequest) leaving_ = false;
        break;
    case WM_DESTROY:
        // Filter and idle handler are removed only if SetUp added them, and clearing registered_
        // makes a second WM_DESTROY do nothing.
        if (registered_) {
            if (CMessageLoop* loop = AppModule().GetMessageLoop()) {
                loop->RemoveMessageFilter(this);
                loop->RemoveIdleHandler(this);
            }
            registered_ = false;
        }
        return 0;
    // Swallowed here, so neither the frame nor the background handler sees it.
    case WM_ACTIVATEAPP:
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

void FirstMainDlg::SetUp()
{
    frame_.Attach(Handle());
    // When CloseClientWindows returns true, the setup exits with code 0 before any control is
    // made.
    if (CloseClientWindows(PageAsk())) pageProcessExit(0);
    frame_.SetPageSize();
    frame_.SetTitle(EditionConstants::windowTitle);
    frame_.MakeLayered();
    frame_.Centre();
    frame_.SetIcons();
    if (CMessageLoop* loop = AppModule().GetMessageLoop()) {
        registered_ = loop->AddMessageFilter(this);
        loop->AddIdleHandler(this);
    }
    UIAddChildWindowContainer(Handle());

    HWND page = Handle();
    logo_.Create(page, {13, 13, 233, 48}, "LOGO", kImageStyle, 0, 1000, 202);
    notice_.Create(page, {35, 160, 275, 280}, "NOTICE", kImageStyle, 0, 1000, 227);
    quickInstall_.Create(page, {300, 170, 504, 236}, "PngButton", kButtonStyle, 0, kQuickInstallButtonId, 206);
    frame_.CreateTitleButtons("closeButton");
    agreement_.Create(page, {300, 250, 390, 265}, "checkButton", kButtonStyle, 0, kAgreementBoxId, "已阅读并同意");
    agreementLink_.Create(page, {395, 249, 450, 265}, "protocol", kButtonStyle, 0, kAgreementLinkId, nullptr);
    customInstall_.Create(page, {450, 360, 530, 384}, "customInstall", kButtonStyle, 0, kCustomInstallButtonId, 209);

    ReadPreviousInstallLocation();
}

void FirstMainDlg::OnClick(int id)
{
    switch (id) {
    case kQuickInstallButtonId:
        QuickInstall();
        break;
    case kCustomInstallButtonId:
        CustomInstall();
        break;
    case kAgreementLinkId:
        platform::RunShellVerb("open", EditionConstants::agreementPageUrl, SW_SHOWNORMAL);
        break;
    case kMinimiseButtonId:
    case kCloseButtonId: {
        LRESULT ignored = 0;
        // Minimise and close go back to the frame as the same WM_LBUTTONUP with the id in lParam;
        // its result is not needed.
        frame_.Handle(WM_LBUTTONUP, 0, id, ignored);
        break;
    }
    default:
        break; // the agreement box toggles itself
    }
}

void FirstMainDlg::QuickInstall()
{
    if (leaving_ || CustomPageOpen()) return;
    leaving_ = true; // a click that comes while a message of these checks is up does nothing
    // The check is repeated at click time, because a client may have been started since the page
    // opened.
    if (CloseClientWindows(PageAsk())) pageProcessExit(0);
    // The failing check has already shown its message; resetting leaving_ gives the page back to
    // the user.
    if (!CheckQuickInstall(agreement_.state != 0, installState.installDir, PageFolderOps())) {
        leaving_ = false;
        return;
    }
    SendQuickInstallReport();
    // Quick install clears autoRun; custom install sets it.
    installState.autoRun = false;
    frame_.StartFade(kFadeOutTimerId);
    RunProgressPage();
}

void FirstMainDlg::CustomInstall()
{
    if (leaving_ || CustomPageOpen()) return;
    if (agreement_.state == 0) {
        // Set only while the modal notice is up, so a click behind it does nothing.
        leaving_ = true;
        TellUser(kAgreementMissingText);
        leaving_ = false;
        return;
    }
    leaving_ = true;
    // Stored before the thread starts, so the thread's CustomPageClosed can never be overwritten
    // by this store.
    customPageOpen.store(true, std::memory_order_release);
    installState.autoRun = true;
    frame_.StartFade(kCustomInstallTimerId);
    if (!startPageThread(pageRunner, Handle())) {
        // Without its thread the custom-install page never comes: the welcome page takes back
        // its fade-out and stays, so the user can try again or install quickly.
        CustomPageClosed();
        leaving_ = false;
        // The custom-install fade is stopped before the fade-in starts, so the two timers never
        // run at once.
        platform::StopWindowTimer(Handle(), kCustomInstallTimerId);
        frame_.StartFade(kFadeInTimerId);
    }
}

bool CustomPageOpen() { return customPageOpen.load(std::memory_order_acquire); }

void CustomPageClosed() { customPageOpen.store(false, std::memory_order_release); }

DWORD WINAPI pageRunner(void* welcomePage)
{
    {
        // The folder browser is a shell object: the shell wants a single-threaded apartment.
        ComInitialization com;
        SecondMainDlg page(static_cast<HWND>(welcomePage));
        // DoModal blocks this thread until the page closes. The inner block ends the page and COM
        // before the flag is cleared.
        page.DoModal(platform::ActiveWindow());
    }
    CustomPageClosed();
    return 0;
}
