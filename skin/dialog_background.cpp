/*
 * Gives the two message dialogs their shared frame. Prepare fixes the window at 300 x 150, centres
 * it, cuts its corners with a polygon region and composes image 215 once into an off-screen
 * surface. Erase then copies that surface whole onto each erase.
 */
#include "skin/dialog_background.h"

#include "platform/gdi_text.h"
#include "platform/image.h"
#include "platform/window_placement.h"
#include "platform/window_region.h"
#include "skin/skin_image.h"

#include <iterator>

namespace {

constexpr int kDialogImageId = 215;
constexpr int kDialogWidth = 300;
constexpr int kDialogHeight = 150;
// The top corners lose 2 pixels, the bottom ones 3.
constexpr POINT kCorners[] = {{0, 2}, {2, 0}, {298, 0}, {300, 2}, {300, 147}, {297, 150}, {3, 150}, {0, 147}};

} // namespace

void DialogBackground::Prepare(HWND dialog)
{
    platform::MoveWindowTo(dialog, 0, 0, kDialogWidth, kDialogHeight);
    platform::CenterWindow(dialog);
    // The eight points trace the rectangle with each corner bevelled, so the window region leaves
    // out the corner pixels.
    platform::SetPolygonWindowRegion(dialog, kCorners, static_cast<int>(std::size(kCorners)));

    CImage image;
    LoadPngResource(&image, kDialogImageId);
    width_ = image.GetWidth();
    height_ = image.GetHeight();
    // Without a surface the image is not composed at all.
    if (!surface_.Create(dialog, width_, height_)) return;
    platform::SetTransparentTextBackground(surface_.Dc());
    image.AlphaBlend(surface_.Dc(), 0, 0, width_, height_, 0, 0, width_, height_);
}

void DialogBackground::Erase(HDC dc) const { surface_.CopyTo(dc, 0, 0); }

bool IsDialogButtonClick(WPARAM wParam, LPARAM lParam)
{
    // Both tests are needed: a plain mouse release carries its point in lParam, while a button's
    // notification carries 0 in wParam and its id in lParam.
    return wParam == 0 && (lParam == kDialogButton1 || lParam == kDialogButton2);
}
