/*
 * Draws the licence link once. Create composes the underlined link text onto a white surface, and
 * every paint, press and release presents that same surface with white as the colour key. The
 * mouse over it shows the hand cursor, and a release posts WM_LBUTTONUP with the control id to the
 * parent, as the image buttons do.
 */
#include "skin/text_button.h"

#include "platform/gdi_text.h"
#include "platform/mouse_input.h"
#include "platform/window_messages.h"
#include "skin/skin_image.h"

namespace {
constexpr char kTextButtonClass[] = "movani.TextButton";
constexpr char kLinkText[] = "许可协议";
static_assert(sizeof kLinkText - 1 == 8, "the link text is 8 GBK bytes");
constexpr COLORREF kLinkColour = RGB(30, 150, 255);
constexpr int kLinkFontHeight = -12;
} // namespace

HWND CTextButton::Create(HWND parent, const RECT& rect, const char* windowName, DWORD style, DWORD exStyle,
                         int controlId, void* creationParameter)
{
    HWND window = CreateChild(kTextButtonClass, parent, rect, windowName, style, exStyle, controlId, creationParameter);
    if (!window) return nullptr;
    controlId_ = controlId;
    width_ = rect.right - rect.left;
    height_ = rect.bottom - rect.top;
    PrepareSurface();
    return window;
}

void CTextButton::PrepareSurface()
{
    CreateWhiteSurface(surface_, Handle(), width_, height_);
    UniqueFont font = CreateSkinFont(kLinkFontHeight, true);
    // At the end of the method select is destroyed before font, so the font leaves the surface
    // before it is freed; the drawn text stays.
    ScopedSelect select(surface_.Dc(), font.Get());
    platform::SetTextColour(surface_.Dc(), kLinkColour);
    platform::DrawTextAt(surface_.Dc(), 0, 0, kLinkText, sizeof kLinkText - 1);
}

void CTextButton::Present() const { surface_.PresentKeyed(Handle(), kColourKey); }

LRESULT CTextButton::HandleMessage(UINT message, WPARAM, LPARAM, bool& handled)
{
    switch (message) {
    case WM_MOUSEMOVE:
        platform::ShowHandCursor();
        return 0;
    case WM_LBUTTONDOWN:
        // The press and the release only repaint the single look; the release then reports the
        // click.
        Present();
        return 0;
    case WM_LBUTTONUP:
        Present();
        platform::PostToParent(Handle(), WM_LBUTTONUP, 0, controlId_);
        return 0;
    case WM_PAINT:
        Present();
        return 0;
    default:
        handled = false;
        return 0;
    }
}
