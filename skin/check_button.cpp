/*
 * A two-state check box drawn from two surfaces prepared once, one per state: both hold a white
 * background and the label and differ only in which 13-pixel half of image 208 fills the box. A
 * click flips state, shows the matching surface keyed against kColourKey and posts WM_LBUTTONUP to
 * the parent with the control id.
 */
#include "skin/check_button.h"

#include "platform/gdi_text.h"
#include "platform/mouse_input.h"
#include "platform/window_messages.h"
#include "skin/skin_image.h"

#include <cstring>

namespace {
constexpr char kCheckButtonClass[] = "movani.CheckButton";
constexpr int kBoxImageId = 208;
constexpr int kBoxSize = 13;
constexpr int kLabelX = 17;
constexpr int kLabelFontHeight = -12;
} // namespace

HWND CCheckButton::Create(HWND parent, const RECT& rect, const char* windowName, DWORD style, DWORD exStyle,
                          int controlId, const char* label)
{
    HWND window = CreateChild(kCheckButtonClass, parent, rect, windowName, style, exStyle, controlId,
                              const_cast<char*>(label));
    if (!window) return nullptr;
    controlId_ = controlId;
    width_ = rect.right - rect.left;
    height_ = rect.bottom - rect.top;
    PrepareSurfaces(label ? label : "");
    // state starts at 1, so the box first shows the look drawn from the second half of the box
    // image.
    state = 1;
    return window;
}

// The box sits one pixel below the top; the label is drawn in the surfaces' default black on
// their default white, opaque background.
void CCheckButton::PrepareSurfaces(const char* label)
{
    for (platform::Surface& surface : surfaces_) CreateWhiteSurface(surface, Handle(), width_, height_);
    CImage box;
    LoadPngResource(&box, kBoxImageId);
    for (int look = 0; look < 2; ++look)
        BlendImagePart(surfaces_[look].Dc(), box, 0, 1, kBoxSize, kBoxSize, look * kBoxSize, 0);

    // The font is declared before each ScopedSelect, so the previous font is selected back before
    // this owner deletes the font on return.
    UniqueFont font = CreateSkinFont(kLabelFontHeight);
    int length = static_cast<int>(std::strlen(label));
    for (platform::Surface& surface : surfaces_) {
        ScopedSelect select(surface.Dc(), font.Get());
        platform::DrawTextAt(surface.Dc(), kLabelX, 0, label, length);
    }
}

void CCheckButton::Present() const { surfaces_[state ? 1 : 0].PresentKeyed(Handle(), kColourKey); }

LRESULT CCheckButton::HandleMessage(UINT message, WPARAM, LPARAM, bool& handled)
{
    switch (message) {
    case WM_LBUTTONUP:
        // 1 - state toggles between 1 and 0; Present shows surface 1 for any nonzero state.
        state = 1 - state;
        Present();
        // The parent gets the control id in lParam (wParam 0) to tell which check box changed,
        // after it has been redrawn.
        platform::PostToParent(Handle(), WM_LBUTTONUP, 0, controlId_);
        return 0;
    case WM_MOUSEMOVE:
        platform::ShowHandCursor();
        return 0;
    case WM_PAINT:
        Present();
        return 0;
    default:
        handled = false;
        return 0;
    }
}
