/*
 * Builds and runs the skinned message dialog. On WM_INITDIALOG it shapes the window through
 * DialogBackground, adds a centred static text control and one or two CPngButtons, then sets the
 * text font. The background surface answers WM_ERASEBKGND, and the text control is drawn
 * transparent in kTextColour. A press on the dialog body starts a caption drag, and a button's
 * posted WM_LBUTTONUP ends the dialog.
 */
#include "skin/common_dlg.h"

#include "platform/gdi_text.h"
#include "platform/mouse_input.h"
#include "platform/window_messages.h"
#include "skin/skin_image.h"

namespace {

constexpr int kTextControlId = 1001;
constexpr RECT kTextBox = {30, 25, 270, 90};
constexpr COLORREF kTextColour = RGB(13, 150, 13);
constexpr int kTextFontHeight = -14;

constexpr RECT kYesRect = {70, 100, 142, 126};
constexpr RECT kNoRect = {160, 100, 232, 126};
constexpr RECT kOkRect = {114, 100, 186, 126};
constexpr int kYesImageId = 228;
constexpr int kNoImageId = 229;
constexpr int kOkImageId = 230;

} // namespace

// A null text becomes empty, so text_.c_str() always gives the text control a valid string.
CCommonDlg::CCommonDlg(const char* text, int kind) : text_(text ? text : ""), kind_(kind) {}

void CCommonDlg::Initialise()
{
    HWND dialog = Handle();
    background_.Prepare(dialog);
    textControl_ = platform::CreateStaticText(dialog, text_.c_str(), WS_CHILD | WS_VISIBLE | SS_CENTER, kTextBox,
                                              kTextControlId);
    // A question gets two buttons with ids kDialogButton1 and kDialogButton2. Any other kind gets
    // a single kDialogButton1 placed between their two places, so its click always ends the dialog
    // with IDYES.
    if (kind_ == kQuestion) {
        button1_.Create(dialog, kYesRect, "continue", kButtonStyle, 0, kDialogButton1, kYesImageId);
        button2_.Create(dialog, kNoRect, "quit", kButtonStyle, 0, kDialogButton2, kNoImageId);
    } else {
        button1_.Create(dialog, kOkRect, "continue", kButtonStyle, 0, kDialogButton1, kOkImageId);
    }
    // WM_SETFONT does not hand the font to the control, so textFont_ keeps it alive for as long as
    // the dialog lives.
    textFont_ = CreateSkinFont(kTextFontHeight);
    platform::SetWindowFont(textControl_, textFont_.Get(), true);
}

LRESULT CCommonDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    switch (message) {
    case WM_INITDIALOG:
        Initialise();
        return TRUE;
    case WM_ERASEBKGND:
        background_.Erase(reinterpret_cast<HDC>(wParam));
        return 1;
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        platform::SetTransparentTextBackground(dc);
        // Only the message text gets kTextColour. Every static child gets a transparent background
        // and the null brush, so the skin image shows through behind it.
        if (reinterpret_cast<HWND>(lParam) == platform::DialogItem(Handle(), kTextControlId))
            platform::SetTextColour(dc, kTextColour);
        return reinterpret_cast<LRESULT>(platform::NullBrush());
    }
    case WM_LBUTTONDOWN:
        platform::StartCaptionDrag(Handle(), lParam);
        // The press is left unhandled so that default dialog processing still sees it after the
        // drag starts.
        handled = false;
        return 0;
    case WM_LBUTTONUP:
        // A release that is not a button's posted notification falls through to default handling.
        // Otherwise lParam 1 maps to IDYES and 2 maps to IDNO.
        if (!IsDialogButtonClick(wParam, lParam)) break;
        EndDialog(lParam == kDialogButton1 ? IDYES : IDNO);
        return 0;
    default:
        break;
    }
    handled = false;
    return 0;
}
