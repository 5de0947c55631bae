/*
 * Draws a picture control once, at creation, into an off-screen surface: the page background piece
 * under the control, then the premultiplied picture blended over it. Each WM_PAINT only copies
 * that surface to the window. Compose needs the window to exist, because it reads its handle and
 * position.
 */
#include "skin/alpha_image.h"

#include "platform/window_placement.h"
#include "skin/skin_image.h"

namespace {
constexpr char kAlphaImageClass[] = "movani.AlphaImage";
} // namespace

HWND CAlphaImage::Create(HWND parent, const RECT& rect, const char* windowName, DWORD style, DWORD exStyle,
                         int controlId, int imageId)
{
    HWND window = CreateChild(kAlphaImageClass, parent, rect, windowName, style, exStyle, controlId,
                              reinterpret_cast<void*>(static_cast<INT_PTR>(imageId)));
    if (!window) return nullptr;
    // Stored only after the window exists, so a failed creation leaves the control unset.
    imageId_ = imageId;
    width_ = rect.right - rect.left;
    height_ = rect.bottom - rect.top;
    Compose();
    return window;
}

void CAlphaImage::Compose()
{
    RECT position = {};
    // The control's place in its parent picks which piece of the background shows through.
    platform::WindowRectInParent(Handle(), &position);
    surface_.Create(Handle(), width_, height_);
    LoadPngResource(&background_, kPageBackgroundImageId);
    CopyBackdrop(surface_, background_, position);
    LoadPngResource(&image_, imageId_);
    // A missing picture leaves just the background piece on the surface.
    if (image_.IsNull()) return;
    PremultiplyAlpha(image_);
    BlendImagePart(surface_.Dc(), image_, 0, 0, width_, height_, 0, 0);
}

LRESULT CAlphaImage::HandleMessage(UINT message, WPARAM, LPARAM, bool& handled)
{
    if (message != WM_PAINT) {
        handled = false;
        // Every message but WM_PAINT is passed on to default handling.
        return 0;
    }
    surface_.PresentOpaque(Handle());
    return 0;
}
