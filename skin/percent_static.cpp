/*
 * Shows a number in large digits over the page background. WM_CREATE sizes an off-screen surface
 * to the client area, loads the page background and keeps the digit font and colour on the
 * surface. Each SetPercent then copies the background piece under the control, draws the digits
 * and presents the surface at once; WM_PAINT repeats that last presentation.
 */
#include "skin/percent_static.h"

#include "platform/gdi_text.h"
#include "platform/window_placement.h"
#include "skin/skin_image.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr char kPercentStaticClass[] = "movani.PercentStatic";
constexpr int kDigitFontHeight = -30;
constexpr COLORREF kDigitColour = RGB(200, 225, 200);
} // namespace

HWND CPercentStatic::Create(HWND parent, const RECT& rect, const char* windowName, DWORD style, DWORD exStyle)
{
    return CreateChild(kPercentStaticClass, parent, rect, windowName, style, exStyle, 0, nullptr);
}

void CPercentStatic::Prepare()
{
    platform::ClientSize(Handle(), &width_, &height_);
    // position_ is where the control sits in its parent, so CopyBackdrop takes the background
    // piece that lies under it and the digits sit on a matching backdrop.
    platform::WindowRectInParent(Handle(), &position_);
    surface_.Create(Handle(), width_, height_);
    LoadPngResource(&background_, kPageBackgroundImageId);
    surface_.KeepFont(CreateSkinFont(kDigitFontHeight));
    platform::SetTransparentTextBackground(surface_.Dc());
    platform::SetTextColour(surface_.Dc(), kDigitColour);
}

int CPercentStatic::DigitsX(int value)
{
    // Right-aligns up to three digits in 20-pixel steps: 7 gives 40, 42 gives 20 and 100 gives 0.
    // Negatives follow the same quotients, so -5 gives 40.
    if (value / 10 == 0) return 40;
    if (value / 100 != 0) return 0;
    return 20;
}

void CPercentStatic::SetPercent(int value)
{
    // The buffer holds 7 characters plus the terminator, and snprintf cuts anything longer.
    std::snprintf(digits_, sizeof digits_, "%d", value);
    CopyBackdrop(surface_, background_, position_);
    platform::DrawTextAt(surface_.Dc(), DigitsX(value), 0, digits_, static_cast<int>(std::strlen(digits_)));
    surface_.PresentOpaque(Handle());
}

LRESULT CPercentStatic::HandleMessage(UINT message, WPARAM, LPARAM, bool& handled)
{
    switch (message) {
    case WM_CREATE:
        Prepare();
        return 0;
    case WM_PAINT:
        surface_.PresentOpaque(Handle());
        return 0;
    default:
        handled = false;
        return 0;
    }
}
