// Loading the skin pictures from the program's resources and preparing them for blending,
// and the image class's copies, checked on the pixels they produce.
#include "platform/image.h"
#include "platform/unique_owner.h"
#include "skin/skin_image.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

using Bgra = std::array<std::uint8_t, 4>; // blue, green, red, alpha as stored

Bgra BgraOf(const CImage& image, int x, int y)
{
    const std::uint8_t* p = image.GetBits() + y * image.GetPitch() + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

// Picture 901: three pixels of known straight colour (see tests/tools/make_test_pictures.py).
TEST(SkinImage, PremultiplyingScalesColourByAlphaAndKeepsAlpha)
{
    CImage image;
    ASSERT_TRUE(LoadPngResource(&image, 901));
    ASSERT_FALSE(image.IsNull());
    ASSERT_TRUE(image.HasAlpha());
    struct Case {
        Bgra decoded, premultiplied;
    } cases[] = {
        {{200, 100, 50, 128}, {100, 50, 25, 128}},
        {{10, 20, 30, 255}, {10, 20, 30, 255}},
        {{90, 80, 70, 0}, {0, 0, 0, 0}},
    };
    for (int x = 0; x < 3; ++x) EXPECT_EQ(BgraOf(image, x, 0), cases[x].decoded) << "straight colour, pixel " << x;
    PremultiplyAlpha(image);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(BgraOf(image, x, 0), cases[x].premultiplied) << "pixel " << x;
}

TEST(SkinImage, LoadingTellsMissingFromUndecodableAndKnowsAlpha)
{
    CImage image;
    ASSERT_TRUE(LoadPngResource(&image, 905)); // no alpha channel
    EXPECT_FALSE(image.IsNull());
    EXPECT_FALSE(image.HasAlpha());
    EXPECT_EQ(image.GetWidth(), 4);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(BgraOf(image, 2, 0), (Bgra{30, 20, 10, 255}));

    EXPECT_FALSE(LoadPngResource(&image, 203)) << "no such resource";
    EXPECT_TRUE(image.IsNull()) << "the earlier picture is gone";
    EXPECT_EQ(image.GetWidth(), 0);

    ASSERT_TRUE(LoadPngResource(&image, 902));
    EXPECT_TRUE(LoadPngResource(&image, 906)) << "present but not a picture";
    EXPECT_TRUE(image.IsNull());
    EXPECT_FALSE(image.HasAlpha());

    EXPECT_FALSE(LoadPngResource(nullptr, 201));
}

// A 32-bit memory surface to read what the image's copies leave.
class Canvas {
public:
    Canvas(int width, int height, COLORREF fill) : width_(width)
    {
        BITMAPINFO info = {};
        info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap_.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        bits_ = static_cast<std::uint32_t*>(bits);
        dc_.Reset(CreateCompatibleDC(nullptr));
        old_ = SelectObject(dc_.Get(), bitmap_.Get());
        RECT all = {0, 0, width, height};
        FillSolidRect(all, fill);
    }
    ~Canvas() { SelectObject(dc_.Get(), old_); }
    HDC Dc() const { return dc_.Get(); }
    void FillSolidRect(const RECT& rect, COLORREF colour)
    {
        SetBkColor(dc_.Get(), colour);
        ExtTextOutA(dc_.Get(), 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    }
    COLORREF At(int x, int y) const
    {
        GdiFlush();
        std::uint32_t p = bits_[y * width_ + x];
        return RGB((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
    }

private:
    UniqueBitmap bitmap_;
    UniqueMemoryDc dc_;
    HGDIOBJ old_;
    std::uint32_t* bits_;
    int width_;
};

TEST(SkinImage, BlendingCopyingAndDrawingGiveTheExpectedPixels)
{
    const COLORREF grey = RGB(100, 100, 100);
    CImage opaque; // 905: (255,255,255) (254,254,254) (10,20,30) (200,0,0) / (0,0,0) (1,2,3) (100,150,200) white
    ASSERT_TRUE(LoadPngResource(&opaque, 905));
    CImage strip; // 902, premultiplied below: frame 0 row: clear, near-white, white, half black, red, blue
    ASSERT_TRUE(LoadPngResource(&strip, 902));
    PremultiplyAlpha(strip);

    Canvas canvas(12, 4, grey);
    // Without alpha a blend is a plain copy.
    ASSERT_TRUE(opaque.AlphaBlend(canvas.Dc(), 0, 0, 4, 2, 0, 0, 4, 2));
    EXPECT_EQ(canvas.At(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(2, 0), RGB(10, 20, 30));
    EXPECT_EQ(canvas.At(1, 1), RGB(1, 2, 3));
    // With alpha: source + destination * (255 - alpha) / 255.
    ASSERT_TRUE(strip.AlphaBlend(canvas.Dc(), 4, 0, 6, 1, 0, 0, 6, 1));
    EXPECT_EQ(canvas.At(4, 0), grey) << "fully transparent leaves the destination";
    EXPECT_EQ(canvas.At(5, 0), RGB(254, 254, 254));
    EXPECT_TRUE(NearColour(canvas.At(7, 0), RGB(50, 50, 50), 1)) << ColourText(canvas.At(7, 0));
    EXPECT_EQ(canvas.At(8, 0), RGB(255, 0, 0));
    // BitBlt ignores alpha: the premultiplied transparent pixel comes out black.
    ASSERT_TRUE(strip.BitBlt(canvas.Dc(), 4, 2, 6, 1, 0, 0));
    EXPECT_EQ(canvas.At(4, 2), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(7, 2), RGB(0, 0, 0)) << "premultiplied half black";
    // Draw blends an image with alpha and copies one without.
    canvas.FillSolidRect({0, 0, 12, 4}, grey);
    ASSERT_TRUE(strip.Draw(canvas.Dc(), 0, 0, 6, 1, 0, 0, 6, 1));
    ASSERT_TRUE(opaque.Draw(canvas.Dc(), 6, 0, 4, 2, 0, 0, 4, 2));
    EXPECT_EQ(canvas.At(0, 0), grey);
    EXPECT_EQ(canvas.At(4, 0), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(8, 0), RGB(10, 20, 30));

    CImage empty;
    EXPECT_FALSE(empty.Draw(canvas.Dc(), 0, 0, 1, 1, 0, 0, 1, 1)) << "an empty image draws nothing";
    EXPECT_EQ(canvas.At(0, 0), grey);
}

TEST(SkinImage, PartialBlendsStayInsideThePicture)
{
    CImage strip; // 903: 30 x 4, columns 0-19 red, 20-29 blue
    ASSERT_TRUE(LoadPngResource(&strip, 903));
    PremultiplyAlpha(strip);
    Canvas canvas(20, 4, RGB(255, 255, 255));
    // The second frame of a 20-pixel-wide button reaches past the strip's right edge.
    EXPECT_TRUE(BlendImagePart(canvas.Dc(), strip, 0, 0, 20, 4, 20, 0));
    EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(9, 3), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(10, 0), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(19, 3), RGB(255, 255, 255));
    EXPECT_FALSE(BlendImagePart(canvas.Dc(), strip, 0, 0, 20, 4, 30, 0)) << "nothing of the picture lies there";
}

} // namespace
