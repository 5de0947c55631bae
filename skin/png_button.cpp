/*
 * Runs an image button with two looks. Create composes frame 0 and frame 1 of the image strip onto
 * white surfaces and sets up hover and leave tracking. HandleMessage then switches state_ between
 * the two looks as the mouse arrives, leaves, presses and releases. Each look is presented with
 * white as the colour key, and a release posts WM_LBUTTONUP with the control id to the parent.
 */
#include "skin/png_button.h"

#include "platform/mouse_input.h"
#include "platform/window_messages.h"
#include "skin/skin_image.h"

namespace {
constexpr char kPngButtonClass[] = "movani.PngButton";
constexpr DWORD kHoverMs = 1;
} // namespace

HWND CPngButton::Create(HWND parent, const RECT& rect, const char* windowName, DWORD style, DWORD exStyle,
                        int controlId, int imageId)
{
    HWND window = CreateChild(kPngButtonClass, parent, rect, windowName, style, exStyle, controlId,
                              reinterpret_cast<void*>(static_cast<INT_PTR>(imageId)));
    if (!window) return nullptr;
    controlId_ = controlId;
    width_ = rect.right - rect.left;
    height_ = rect.bottom - rect.top;
    imageId_ = imageId;
    PrepareSurfaces();
    // The tracking request is built once. Each WM_MOUSEMOVE renews it, because a hover or leave
    // report ends the tracking.
    tracking_ = platform::HoverAndLeaveTracking(window, kHoverMs);
    state_ = 0;
    return window;
}

void CPngButton::PrepareSurfaces()
{
    for (platform::Surface& surface : surfaces_) CreateWhiteSurface(surface, Handle(), width_, height_);
    CImage strip;
    LoadPngResource(&strip, imageId_);
    // A missing or undecodable strip leaves both looks plain white, which the colour key presents
    // as nothing.
    if (strip.IsNull()) return;
    PremultiplyAlpha(strip);
    BlendImagePart(surfaces_[0].Dc(), strip, 0, 0, width_, height_, 0, 0);
    // Frame 1 starts width_ pixels into the strip; for a 72-pixel control it takes source x 72 to
    // 143.
    BlendImagePart(surfaces_[1].Dc(), strip, 0, 0, width_, height_, width_, 0);
}

void CPngButton::Present() const { surfaces_[state_].PresentKeyed(Handle(), kColourKey); }

LRESULT CPngButton::HandleMessage(UINT message, WPARAM, LPARAM, bool& handled)
{
    switch (message) {
    case WM_MOUSEHOVER:
        state_ = 1;
        Present();
        return 0;
    case WM_MOUSEMOVE:
        platform::ShowHandCursor();
        platform::TrackMouse(tracking_);
        return 0;
    case WM_MOUSELEAVE:
    // A press shows the normal look until the release, which restores the hot look before
    // reporting the click.
    case WM_LBUTTONDOWN:
        state_ = 0;
        Present();
        return 0;
    case WM_LBUTTONUP:
        state_ = 1;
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
