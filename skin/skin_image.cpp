/*
 * Holds the skin's shared drawing helpers: loading PNG resources into CImage, premultiplying
 * alpha, making the skin font, making white starting surfaces, clipped alpha blending and copying
 * a piece of the page background.
 */
#include "skin/skin_image.h"

#include "platform/gdi_text.h"
#include "platform/memory_stream.h"
#include "platform/resources.h"

#include <algorithm>

bool LoadPngResource(CImage* image, int id)
{
    if (!image) return false;
    // The old picture is freed first, so a failed load leaves image empty.
    image->Destroy();
    platform::ResourceBytes bytes;
    if (!platform::FindOwnResource(static_cast<std::uint16_t>(id), "PNG", &bytes)) return false;
    ComPtr<IStream> stream = platform::CreateStreamOnCopy(bytes.data, bytes.size);
    // When the stream cannot be made or the picture fails to decode, the function still returns
    // true and image stays null.
    if (stream) image->Load(stream.Get());
    return true;
}

void PremultiplyAlpha(CImage& image)
{
    std::uint8_t* row = image.GetBits();
    if (!row) return;
    for (int y = 0; y < image.GetHeight(); ++y, row += image.GetPitch()) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            // Each pixel is four bytes with alpha in byte 3. For example, colour 200 at alpha 128
            // becomes 200 * 128 / 255 = 100.
            std::uint8_t* pixel = row + 4 * x;
            unsigned alpha = pixel[3];
            for (int channel = 0; channel < 3; ++channel)
                pixel[channel] = static_cast<std::uint8_t>(pixel[channel] * alpha / 255);
        }
    }
}

UniqueFont CreateSkinFont(int height, bool underline)
{
    return platform::CreateFaceFont(kSkinFontFace, height, underline);
}

bool CreateWhiteSurface(platform::Surface& surface, HWND window, int width, int height)
{
    if (!surface.Create(window, width, height)) return false;
    return platform::FillSolid(surface.Dc(), {0, 0, width, height}, kColourKey);
}

bool BlendImagePart(HDC dc, const CImage& image, int xDest, int yDest, int width, int height, int xSrc, int ySrc)
{
    // The system refuses a source rectangle that leaves the bitmap, so it is cut to the image.
    int left = std::max(xSrc, 0), top = std::max(ySrc, 0);
    // For example, a 72-wide control asking for frame 1 (xSrc 72) of a 100-wide strip gets left 72
    // and right 100, so 28 columns are drawn at xDest. When xSrc is below 0, drawing starts that
    // much further right.
    int right = std::min(xSrc + width, image.GetWidth()), bottom = std::min(ySrc + height, image.GetHeight());
    if (image.IsNull() || right <= left || bottom <= top) return false;
    return image.AlphaBlend(dc, xDest + left - xSrc, yDest + top - ySrc, right - left, bottom - top, left, top,
                            right - left, bottom - top);
}

bool CopyBackdrop(const platform::Surface& surface, const CImage& background, const RECT& position)
{
    // The source offset is the control's top-left, and the copied size is the surface's whole
    // size, so the piece matches what the parent shows under the control.
    return background.BitBlt(surface.Dc(), 0, 0, surface.Width(), surface.Height(), position.left, position.top);
}
