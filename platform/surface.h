// Off-screen drawing surfaces: a memory device context holding a bitmap of its own, made
// compatible with a window, and the copies that put such a surface on the window.
#pragma once

#include "platform/unique_owner.h"

namespace platform {

class Surface {
public:
    Surface() = default;
    ~Surface() { Destroy(); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // A width x height surface whose bitmap is compatible with window's DC; its contents are
    // undefined until something fills them.
    bool Create(HWND window, int width, int height);
    // The same with a bitmap compatible with dc.
    bool CreateCompatibleWith(HDC dc, int width, int height);
    // Takes the bitmap and any kept font out of the DC, then deletes bitmap, DC and font.
    void Destroy();

    HDC Dc() const { return dc_.Get(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    explicit operator bool() const { return static_cast<bool>(dc_); }

    // Selects font into the surface for the surface's lifetime.
    void KeepFont(UniqueFont font);

    // The whole surface onto the window's client area at (0,0), between BeginPaint and EndPaint.
    // Keyed leaves out every pixel of exactly the key colour.
    void PresentKeyed(HWND window, COLORREF key) const;
    void PresentOpaque(HWND window) const;
    // A plain copy of the whole surface onto dc at (x, y).
    bool CopyTo(HDC dc, int x, int y) const;

private:
    UniqueMemoryDc dc_;
    UniqueBitmap bitmap_;
    HGDIOBJ originalBitmap_ = nullptr;
    UniqueFont font_;
    HGDIOBJ originalFont_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

// Plain copy of the width x height area of source at (xSrc, ySrc) onto dest at (x, y).
bool CopyArea(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc);
// Stretches the wSrc x hSrc area of source at (xSrc, ySrc) over the width x height area of dest
// at (x, y); nothing is drawn when width is 0.
bool StretchArea(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int wSrc,
                 int hSrc);

// Fills rect of dc with colour exactly (SetBkColor and an opaque ExtTextOutA), then restores
// the background colour; false and nothing drawn when the colour cannot be set.
bool FillSolid(HDC dc, const RECT& rect, COLORREF colour);

} // namespace platform
