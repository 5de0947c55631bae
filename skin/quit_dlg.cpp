/*
 * Runs the cancel confirmation. On WM_INITDIALOG it prepares the shared background, draws the
 * question once onto the background surface itself, and adds the continue and quit buttons.
 * Erasing copies that surface, and a press on the body starts a caption drag. A button's posted
 * click ends the dialog; the quit button ends it only after the cancel report has been sent.
 */
#include "skin/quit_dlg.h"

#include "engine/usage_reports.h"
#include "platform/gdi_text.h"
#include "platform/mouse_input.h"
#include "skin/skin_image.h"

namespace {

constexpr char kQuestion[] = "您确定取消安装莫瓦吗？";
static_assert(sizeof kQuestion - 1 == 22, "the question is 22 GBK bytes");
constexpr COLORREF kTextColour = RGB(13, 150, 13);
constexpr int kTextFontHeight = -14;
constexpr RECT kContinueRect = {70, 80, 142, 106};
constexpr RECT kQuitRect = {160, 80, 232, 106};
constexpr int kContinueImageId = 217;
constexpr int kQuitImageId = 216;

} // namespace

void CQuitDlg::Initialise()
{
    HWND dialog = Handle();
    background_.Prepare(dialog);
    {
        UniqueFont font = CreateSkinFont(kTextFontHeight);
        ScopedSelect select(background_.Dc(), font.Get());
        platform::SetTextColour(background_.Dc(), kTextColour);
        // The text lives in the background surface, so Erase repaints it with no text control. Its
        // byte length comes from the array, which the static_assert pins at 22.
        platform::DrawTextAt(background_.Dc(), 70, 40, kQuestion, sizeof kQuestion - 1);
    }
    button1_.Create(dialog, kContinueRect, "continue", kButtonStyle, 0, kDialogButton1, kContinueImageId);
    button2_.Create(dialog, kQuitRect, "quit", kButtonStyle, 0, kDialogButton2, kQuitImageId);
}

LRESULT CQuitDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    switch (message) {
    case WM_INITDIALOG:
        Initialise();
        return TRUE;
    case WM_ERASEBKGND:
        background_.Erase(reinterpret_cast<HDC>(wParam));
        return 1;
    case WM_LBUTTONDOWN:
        platform::StartCaptionDrag(Handle(), lParam);
        handled = false;
        return 0;
    case WM_LBUTTONUP:
        if (!IsDialogButtonClick(wParam, lParam)) break;
        if (lParam == kDialogButton1) {
            EndDialog(IDOK);
        } else {
            // The dialog stays up until the report has been handed to the collector tool.
            SendCancelReport();
            EndDialog(IDCANCEL);
        }
        return 0;
    default:
        break;
    }
    handled = false;
    return 0;
}
