/*
 * An off-screen bitmap selected into a memory DC. Its owner draws into it, then copies it to a
 * window with or without a key colour; small GDI fill and copy helpers sit alongside. The objects
 * first selected out of the DC are kept and put back before the bitmap, DC and font are released.
 */
#include "platform/surface.h"

namespace platform {

bool Surface::Create(HWND window, int width, int height)
{
    WindowDc windowDc(window);
    return CreateCompatibleWith(windowDc.Get(), width, height);
}

bool Surface::CreateCompatibleWith(HDC compatible, int width, int height)
{
    Destroy();
    // The bitmap takes its format from the given DC, because one made from the new memory DC would
    // be monochrome.
    bitmap_.Reset(CreateCompatibleBitmap(compatible, width, height));
    dc_.Reset(CreateCompatibleDC(nullptr));
    // If either one fails, Destroy releases the one that succeeded.
    if (!bitmap_ || !dc_) {
        Destroy();
        return false;
    }
    originalBitmap_ = SelectObject(dc_.Get(), bitmap_.Get());
    width_ = width;
    height_ = height;
    return true;
}

void Surface::Destroy()
{
    if (dc_ && originalFont_) SelectObject(dc_.Get(), originalFont_);
    // The original selections go back first, so the bitmap and font are no longer selected when
    // they are released.
    if (dc_ && originalBitmap_) SelectObject(dc_.Get(), originalBitmap_);
    originalFont_ = nullptr;
    originalBitmap_ = nullptr;
    bitmap_.Reset();
    dc_.Reset();
    font_.Reset();
    width_ = height_ = 0;
}

void Surface::KeepFont(UniqueFont font)
{
    if (!dc_ || !font) return;
    HGDIOBJ previous = SelectObject(dc_.Get(), font.Get());
    // Only the first font displaced is remembered: that is the DC's own, which Destroy restores.
    // The font kept before is no longer selected when font_ releases it.
    if (!originalFont_) originalFont_ = previous;
    font_ = std::move(font);
}

void Surface::PresentKeyed(HWND window, COLORREF key) const
{
    PaintScope paint(window);
    WindowDc windowDc(window);
    // GDI's own entry, not msimg32's: see CImage::AlphaBlend.
    GdiTransparentBlt(windowDc.Get(), 0, 0, width_, height_, dc_.Get(), 0, 0, width_, height_, key);
}

void Surface::PresentOpaque(HWND window) const
{
    PaintScope paint(window);
    WindowDc windowDc(window);
    BitBlt(windowDc.Get(), 0, 0, width_, height_, dc_.Get(), 0, 0, SRCCOPY);
}

bool Surface::CopyTo(HDC dc, int x, int y) const
{
    return BitBlt(dc, x, y, width_, height_, dc_.Get(), 0, 0, SRCCOPY) != FALSE;
}

bool FillSolid(HDC dc, const RECT& rect, COLORREF colour)
{
    COLORREF previous = SetBkColor(dc, colour);
    if (previous == CLR_INVALID) return false;
    // With ETO_OPAQUE and no text, ExtTextOutA only fills rect with the background colour.
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    SetBkColor(dc, previous);
    return true;
}

bool CopyArea(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc)
{
    return BitBlt(dest, x, y, width, height, source, xSrc, ySrc, SRCCOPY) != FALSE;
}

bool StretchArea(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int wSrc, int hSrc)
{
    return StretchBlt(dest, x, y, width, height, source, xSrc, ySrc, wSrc, hSrc, SRCCOPY) != FALSE;
}

} // namespace platform
