#include "platform/surface.h"

namespace platform {

bool Surface::Create(HWND window, int width, int height)
{
    Destroy();
    {
        WindowDc windowDc(window);
        bitmap_.Reset(CreateCompatibleBitmap(windowDc.Get(), width, height));
    }
    dc_.Reset(CreateCompatibleDC(nullptr));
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
    if (!originalFont_) originalFont_ = previous;
    font_ = std::move(font);
}

void Surface::PresentKeyed(HWND window, COLORREF key) const
{
    PaintScope paint(window);
    WindowDc windowDc(window);
    TransparentBlt(windowDc.Get(), 0, 0, width_, height_, dc_.Get(), 0, 0, width_, height_, key);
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
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    SetBkColor(dc, previous);
    return true;
}

} // namespace platform
