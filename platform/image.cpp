#include "platform/image.h"

#include "platform/system_library.h"

#include <objidl.h>
#include <gdiplus.h>

#include <cstring>
#include <mutex>

namespace {

namespace gp = Gdiplus;
namespace flat = Gdiplus::DllExports;

// GDI+ is loaded when the first picture is decoded, not with the program: a silent install
// draws nothing, and the library would otherwise sit in its memory from start to end. It is
// started once and left running: shutting it down while another user-interface thread may
// still decode would pull it from under that thread, and the process ends with it.
struct GdiplusFunctions {
    decltype(&gp::GdiplusStartup) startup;
    decltype(&flat::GdipCreateBitmapFromStream) createBitmapFromStream;
    decltype(&flat::GdipDisposeImage) disposeImage;
    decltype(&flat::GdipGetImageWidth) getImageWidth;
    decltype(&flat::GdipGetImageHeight) getImageHeight;
    decltype(&flat::GdipGetImagePixelFormat) getImagePixelFormat;
    decltype(&flat::GdipBitmapLockBits) bitmapLockBits;
    decltype(&flat::GdipBitmapUnlockBits) bitmapUnlockBits;
};

using platform::ResolveFunction;

// The functions of a started GDI+, or null when it cannot be loaded or started. The library
// stays loaded until the process ends.
const GdiplusFunctions* StartedGdiplus()
{
    static std::once_flag once;
    static GdiplusFunctions functions;
    static bool started = false;
    std::call_once(once, [] {
        HMODULE library = platform::LoadSystemLibrary(L"gdiplus.dll");
        if (!library) return;
        GdiplusFunctions& f = functions;
        if (!ResolveFunction(library, "GdiplusStartup", &f.startup) ||
            !ResolveFunction(library, "GdipCreateBitmapFromStream", &f.createBitmapFromStream) ||
            !ResolveFunction(library, "GdipDisposeImage", &f.disposeImage) ||
            !ResolveFunction(library, "GdipGetImageWidth", &f.getImageWidth) ||
            !ResolveFunction(library, "GdipGetImageHeight", &f.getImageHeight) ||
            !ResolveFunction(library, "GdipGetImagePixelFormat", &f.getImagePixelFormat) ||
            !ResolveFunction(library, "GdipBitmapLockBits", &f.bitmapLockBits) ||
            !ResolveFunction(library, "GdipBitmapUnlockBits", &f.bitmapUnlockBits))
            return;
        ULONG_PTR token = 0;
        gp::GdiplusStartupInput input;
        started = f.startup(&token, &input, nullptr) == gp::Ok;
    });
    return started ? &functions : nullptr;
}

struct GdiplusBitmapTraits {
    using Type = gp::GpBitmap*;
    static Type Empty() { return nullptr; }
    static bool IsEmpty(Type b) { return b == nullptr; }
    // A bitmap exists only once GDI+ was started.
    static void Close(Type b) { StartedGdiplus()->disposeImage(b); }
};
using UniqueGdiplusBitmap = UniqueOwner<GdiplusBitmapTraits>;

// A DC for copying from the image's bitmap; the bitmap goes back out when it ends.
class SourceDc {
public:
    SourceDc(HDC compatibleWith, HBITMAP bitmap)
        : dc_(CreateCompatibleDC(compatibleWith)), select_(dc_.Get(), bitmap)
    {}
    HDC Get() const { return dc_.Get(); }

private:
    UniqueMemoryDc dc_;
    ScopedSelect select_;
};

} // namespace

bool CImage::Allocate(int width, int height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down: the first row comes first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap_) return false;
    bits_ = static_cast<std::uint8_t*>(bits);
    width_ = width;
    height_ = height;
    pitch_ = width * 4;
    return true;
}

bool CImage::Load(IStream* stream)
{
    Destroy();
    const GdiplusFunctions* gdiplus = StartedGdiplus();
    if (!stream || !gdiplus) return false;
    gp::GpBitmap* decoded = nullptr;
    if (gdiplus->createBitmapFromStream(stream, &decoded) != gp::Ok) return false;
    UniqueGdiplusBitmap source(decoded);

    UINT width = 0, height = 0;
    gp::PixelFormat format = 0;
    if (gdiplus->getImageWidth(source.Get(), &width) != gp::Ok ||
        gdiplus->getImageHeight(source.Get(), &height) != gp::Ok ||
        gdiplus->getImagePixelFormat(source.Get(), &format) != gp::Ok || width == 0 || height == 0 ||
        width > 0x7fff || height > 0x7fff)
        return false;
    if (!Allocate(static_cast<int>(width), static_cast<int>(height))) return false;

    gp::GpRect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    gp::BitmapData locked = {};
    if (gdiplus->bitmapLockBits(source.Get(), &all, gp::ImageLockModeRead, PixelFormat32bppARGB, &locked) !=
        gp::Ok) {
        Destroy();
        return false;
    }
    const auto* from = static_cast<const std::uint8_t*>(locked.Scan0);
    for (UINT row = 0; row < height; ++row)
        std::memcpy(bits_ + row * pitch_, from + static_cast<INT_PTR>(row) * locked.Stride, width * 4);
    gdiplus->bitmapUnlockBits(source.Get(), &locked);
    hasAlpha_ = (format & PixelFormatAlpha) != 0;
    return true;
}

void CImage::Destroy()
{
    bitmap_.Reset();
    bits_ = nullptr;
    width_ = height_ = pitch_ = 0;
    hasAlpha_ = false;
}

bool CImage::AlphaBlend(HDC dest, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc,
                        int hSrc, std::uint8_t constantAlpha, std::uint8_t op) const
{
    if (IsNull()) return false;
    BLENDFUNCTION blend = {op, 0, constantAlpha, static_cast<BYTE>(hasAlpha_ ? AC_SRC_ALPHA : 0)};
    SourceDc source(dest, bitmap_.Get());
    // GDI's own entry (what msimg32's forwards to): the setup imports only libraries that Windows
    // takes from the system folder, never from the folder it was started from.
    return GdiAlphaBlend(dest, xDest, yDest, wDest, hDest, source.Get(), xSrc, ySrc, wSrc, hSrc, blend) != FALSE;
}

bool CImage::BitBlt(HDC dest, int xDest, int yDest, int width, int height, int xSrc, int ySrc, DWORD rop) const
{
    if (IsNull()) return false;
    SourceDc source(dest, bitmap_.Get());
    return ::BitBlt(dest, xDest, yDest, width, height, source.Get(), xSrc, ySrc, rop) != FALSE;
}

bool CImage::Draw(HDC dest, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc,
                  int hSrc) const
{
    if (IsNull()) return false;
    if (hasAlpha_) return AlphaBlend(dest, xDest, yDest, wDest, hDest, xSrc, ySrc, wSrc, hSrc);
    SourceDc source(dest, bitmap_.Get());
    return StretchBlt(dest, xDest, yDest, wDest, hDest, source.Get(), xSrc, ySrc, wSrc, hSrc, SRCCOPY) != FALSE;
}
