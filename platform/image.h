// Pictures decoded into 32-bit device-independent bitmaps, and the copies that draw them.
#pragma once

#include "platform/unique_owner.h"

#include <cstdint>

struct IStream;

// Pixels are four bytes each, blue, green, red, alpha, with straight (not premultiplied)
// colour as decoded; a row starts GetPitch() bytes after the one above it. An empty image
// draws nothing.
class CImage {
public:
    CImage() = default;
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    // Decodes the picture in stream (GDI+ is started on first use). On failure the image is
    // left empty and false is returned.
    bool Load(IStream* stream);
    void Destroy();

    bool IsNull() const { return !bitmap_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetPitch() const { return pitch_; }
    // The first (top) row; null when empty.
    std::uint8_t* GetBits() { return bits_; }
    const std::uint8_t* GetBits() const { return bits_; }
    // Set when the picture had an alpha channel.
    bool HasAlpha() const { return hasAlpha_; }

    // AlphaBlend with BLENDFUNCTION {op, 0, constantAlpha, AC_SRC_ALPHA when the image has alpha}.
    bool AlphaBlend(HDC dest, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                    std::uint8_t constantAlpha = 255, std::uint8_t op = AC_SRC_OVER) const;
    // A plain copy with the raster operation; alpha is ignored.
    bool BitBlt(HDC dest, int xDest, int yDest, int width, int height, int xSrc, int ySrc,
                DWORD rop = SRCCOPY) const;
    // Blends an image with alpha, stretches one without.
    bool Draw(HDC dest, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc) const;

private:
    bool Allocate(int width, int height);

    UniqueBitmap bitmap_;
    std::uint8_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int pitch_ = 0;
    bool hasAlpha_ = false;
};
