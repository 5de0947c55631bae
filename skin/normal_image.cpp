/*
 * Shows a fixed picture as a child window. Create records the size and image id and composes the
 * picture once over white. Every WM_PAINT then presents that surface with white as the colour key,
 * so the parent shows through.
 */
#include "skin/normal_image.h"

#include "platform/image.h"
#include "skin/skin_image.h"

namespace {
constexpr char kNormalImageClass[] = "movani.NormalImage";
} // namespace

HWND CNormalImage::Create(HWND parent, const RECT& rect, const char* windowName, DWORD style, DWORD exStyle,
                          int controlId, int imageId)
{
    HWND window = CreateChild(kNormalImageClass, parent, rect, windowName, style, exStyle, controlId,
                              reinterpret_cast<void*>(static_cast<INT_PTR>(imageId)));
    // On failure nothing is recorded or composed, and nullptr is returned.
    if (!window) return nullptr;
    imageId_ = imageId;
    width_ = rect.right - rect.left;
    height_ = rect.bottom - rect.top;
    PrepareSurface();
    return window;
}

// Blended as stored, without premultiplying.
void CNormalImage::PrepareSurface()
{
    CreateWhiteSurface(surface_, Handle(), width_, height_);
    CImage image;
    LoadPngResource(&image, imageId_);
    // Only the control-sized top-left part of the image is drawn. A smaller image leaves white,
    // which the colour key then hides.
    BlendImagePart(surface_.Dc(), image, 0, 0, width_, height_, 0, 0);
}

LRESULT CNormalImage::HandleMessage(UINT message, WPARAM, LPARAM, bool& handled)
{
    if (message != WM_PAINT) {
        handled = false;
        return 0;
    }
    surface_.PresentKeyed(Handle(), kColourKey);
    return 0;
}
