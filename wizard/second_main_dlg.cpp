/*
 * The custom-install page's message handling and actions. WM_INITDIALOG builds the controls, a
 * mouse-up carrying a control id in lParam dispatches a click, and Enter arrives as WM_COMMAND
 * with IDOK. Next and Enter both read the edit box, run their folder checks and, when these pass,
 * hand the folder and box states to installState before fading out into the progress page. Back
 * posts a show-at-position request to the welcome page and fades out. Fade ends come back through
 * the callback given to frame_ in SetUp.
 */
#include "wizard/second_main_dlg.h"

#include "engine/edition.h"
#include "engine/install_state.h"
#include "engine/running_client.h"
#include "platform/edit_box.h"
#include "platform/folder_browser.h"
#include "platform/gdi_text.h"
#include "platform/window_messages.h"
#include "platform/window_placement.h"
#include "wizard/folder_checks.h"
#include "wizard/page_dialogs.h"
#include "wizard/show_at_position.h"
#include "wizard/progress_launch.h"
#include "skin/skin_image.h"

#include <cstring>

LRESULT SecondMainDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    switch (message) {
    case WM_INITDIALOG:
        SetUp();
        return TRUE;
    case WM_LBUTTONUP:
        // Only a mouse-up with wParam 0 is taken as a click, with the control id in lParam; any
        // other falls through to the frame and background below.
        if (wParam != 0) break;
        // The minimise and close ids are left for frame_.Handle below.
        if (lParam == kMinimiseButtonId || lParam == kCloseButtonId) break; // the frame's
        OnClick(static_cast<int>(lParam));
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) != IDOK) break;
        ValidateOnEnter();
        return 0;
    case WM_CTLCOLOREDIT:
        return reinterpret_cast<LRESULT>(platform::ColourEditText(reinterpret_cast<HDC>(wParam), kPathTextColour));
    case WM_DESTROY:
        return 0;
    default:
        break;
    }
    // The page's own cases come first, then the frame, then the background; a message none of them
    // takes clears handled.
    LRESULT result = 0;
    if (frame_.Handle(message, wParam, lParam, result)) return result;
    if (HandleBackground(message, wParam, lParam, result)) return result;
    handled = false;
    return 0;
}

void SecondMainDlg::SetUp()
{
    // The callback captures this, so fade ends reach OnFadeEnd for as long as the page lives.
    frame_.Attach(Handle(), [this](FadeEnd end, std::uint32_t timerId) { OnFadeEnd(end, timerId); });
    frame_.SetPageSize();
    frame_.MakeLayered();
    frame_.Centre(welcomePage_);
    frame_.SetTitle(EditionConstants::windowTitle);
    frame_.SetIcons();

    HWND page = Handle();
    logo_.Create(page, {13, 13, 233, 48}, "LOGO", kImageStyle, 0, 1000, 202);
    frame_.CreateTitleButtons("minisizeButton");
    next_.Create(page, {350, 230, 494, 278}, "installButton", kButtonStyle, 0, kNextButtonId, 212);
    browse_.Create(page, {421, 145, 497, 177}, "installButton", kButtonStyle, 0, kBrowseButtonId, 211);
    shortcut_.Create(page, {105, 230, 240, 245}, "quicklaunch", kButtonStyle, 0, kShortcutBoxId, "自动创建快捷方式");
    autoRun_.Create(page, {105, 255, 240, 270}, "autorun", kButtonStyle, 0, kAutoRunBoxId, "开机自动运行");
    pathEdit_ = platform::CreateEditBox(page, "pathEdit", 118, 152, 292, 23, kPathEditId);
    back_.Create(page, {20, 360, 70, 384}, "backButton", kButtonStyle, 0, kBackButtonId, 214);

    editFont_ = platform::CreateFaceFont("微软雅黑", -16, false);
    platform::SetWindowFont(pathEdit_, editFont_.Get(), true);
    platform::WriteWindowText(pathEdit_, installState.installDir);
    // A hidden box still keeps its state, and StartInstall still copies that state into
    // installState.
    if (installState.hideShortcutOption) platform::ShowWindowAs(shortcut_.Handle(), SW_HIDE);
    if (installState.hideAutoRunOption) platform::ShowWindowAs(autoRun_.Handle(), SW_HIDE);
}

void SecondMainDlg::OnClick(int id)
{
    switch (id) {
    case kNextButtonId:
        ValidateAndStartInstall();
        break;
    case kBrowseButtonId:
        BrowseForFolder();
        break;
    case kBackButtonId:
        GoBack();
        break;
    default:
        break; // the check boxes toggle themselves
    }
}

// The folder stays the page's own until the install starts: a refused text never reaches
// installDir, so it cannot become the folder of a later quick install.
bool SecondMainDlg::ReadFolder(char (&folder)[kPathBufferSize])
{
    // A true result from TerminateClient ends the process with code 0 before any text is read.
    if (TerminateClient(PageAsk())) pageProcessExit(0);
    // One character more than a folder may have, so that a longer text is seen and refused.
    char text[kPathBufferSize + 1] = {};
    platform::ReadWindowText(pathEdit_, text, sizeof text);
    return ReadFolderText(text, folder);
}

void SecondMainDlg::ValidateAndStartInstall()
{
    if (leaving_) return;
    // If the checks pass, StartInstall returns with leaving_ still set, so later clicks, Enter,
    // browse and back all do nothing.
    leaving_ = true; // a click that comes while a message of these checks is up does nothing
    char folder[kPathBufferSize];
    if (!ReadFolder(folder))
        TellUser(kFolderMissingText);
    else if (CheckFolderOnNext(folder, PageFolderOps()))
        return StartInstall(folder);
    // Reached only when a check failed, so the user can correct the folder and try again.
    leaving_ = false;
}

void SecondMainDlg::ValidateOnEnter()
{
    if (leaving_) return;
    leaving_ = true;
    char folder[kPathBufferSize];
    if (!ReadFolder(folder))
        TellUser(kIllegalFolderText);
    else if (CheckFolderOnEnter(folder, PageFolderOps()))
        return StartInstall(folder);
    leaving_ = false;
}

void SecondMainDlg::StartInstall(const char (&folder)[kPathBufferSize])
{
    std::memcpy(installState.installDir, folder, sizeof installState.installDir);
    installState.createShortcuts = shortcut_.state != 0;
    installState.autoRun = autoRun_.state != 0;
    frame_.StartFade(kFadeOutTimerId);
    RunProgressPage();
}

void SecondMainDlg::BrowseForFolder()
{
    if (leaving_) return;
    char picked[MAX_PATH];
    platform::BrowseOutcome outcome = platform::BrowseForFolder(Handle(), kBrowseTitle, picked);
    // On NoAllocator the edit box is left untouched. Any outcome other than Picked, such as a
    // cancel, rewrites the box with installDir and drops any text that was typed but not yet
    // accepted.
    if (outcome == platform::BrowseOutcome::NoAllocator) return;
    // A refused pick leaves installDir and the edit box as they were.
    if (outcome == platform::BrowseOutcome::Picked &&
        !AcceptBrowsedFolder(picked, EditionConstants::folderLeafName, installState.installDir, PageFolderOps()))
        return;
    platform::WriteWindowText(pathEdit_, installState.installDir);
}

void SecondMainDlg::GoBack()
{
    if (leaving_) return;
    leaving_ = true;
    RECT rect = {};
    platform::ScreenRect(Handle(), &rect);
    // For example, a page at left -120 and top 300 packs to 0xFF88012C, and the welcome page
    // unpacks that back to -120 and 300.
    platform::PostToWindow(welcomePage_, WM_SHOWWINDOW, kShowAtPositionRequest,
                           PackShowPosition({rect.left, rect.top}));
    frame_.StartFade(kBackTimerId);
}

void SecondMainDlg::OnFadeEnd(FadeEnd end, std::uint32_t timerId)
{
    // The modal result is the timer id that started the fade, either kFadeOutTimerId or
    // kBackTimerId; any other kind of fade end does nothing here.
    if (end == FadeEnd::EndModalRun) EndDialog(timerId);
}
