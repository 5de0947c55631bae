/*
 * Draws each page's background once into an offscreen surface and copies it onto the window on
 * every erase. HandleBackground answers only WM_ERASEBKGND. The first one builds the cache at the
 * background picture's size, blends the additions chosen at construction over it and marks it
 * built, so every later erase is a single copy.
 */
#include "wizard/page_background.h"

#include "platform/gdi_text.h"
#include "platform/image.h"
#include "skin/skin_image.h"

namespace {

constexpr int kFolderBoxImageId = 210;
constexpr int kTrackImageId = 213;
constexpr int kBarLeftEndImageId = 218;

constexpr char kFolderCaption[] = "安装到:";
// The length passed to DrawCaption is sizeof minus the terminating null, so these asserts fail the
// build if the source is read in an encoding that changes the byte count.
static_assert(sizeof kFolderCaption - 1 == 7, "the caption is 7 GBK bytes");
constexpr COLORREF kFolderCaptionColour = RGB(41, 57, 85);

constexpr char kPercentSign[] = "%";
constexpr char kStatusLine[] = "正在为您安装莫瓦";
static_assert(sizeof kStatusLine - 1 == 16, "the status line is 16 GBK bytes");
constexpr COLORREF kProgressTextColour = RGB(200, 225, 200);

// Picture at its own size at (x, y); premultiplied first when the stored picture is straight.
void BlendPicture(HDC dc, int imageId, int x, int y, bool premultiply)
{
    CImage image;
    LoadPngResource(&image, imageId);
    if (premultiply) PremultiplyAlpha(image);
    image.AlphaBlend(dc, x, y, image.GetWidth(), image.GetHeight(), 0, 0, image.GetWidth(), image.GetHeight());
}

void DrawCaption(HDC dc, int fontHeight, int x, int y, const char* text, int length)
{
    UniqueFont font = CreateSkinFont(fontHeight);
    // Declared after the font so it is destroyed first: the previous font goes back into the DC
    // before the new one is freed.
    ScopedSelect select(dc, font.Get());
    platform::DrawTextAt(dc, x, y, text, length);
}

} // namespace

void PageBackground::BuildCache(HDC eraseDc)
{
    CImage background;
    LoadPngResource(&background, kPageBackgroundImageId);
    cacheWidth = background.GetWidth();
    cacheHeight = background.GetHeight();
    // On failure cacheBuilt stays false, so the next erase tries the build again.
    if (!cache.CreateCompatibleWith(eraseDc, cacheWidth, cacheHeight)) return;
    HDC dc = cache.Dc();
    background.AlphaBlend(dc, 0, 0, cacheWidth, cacheHeight, 0, 0, cacheWidth, cacheHeight);

    switch (additions_) {
    case BackgroundAdditions::None:
        platform::SetTransparentTextBackground(dc);
        break;
    case BackgroundAdditions::FolderBox:
        BlendPicture(dc, kFolderBoxImageId, 110, 145, true);
        platform::SetTransparentTextBackground(dc);
        platform::SetTextColour(dc, kFolderCaptionColour);
        DrawCaption(dc, -16, 50, 150, kFolderCaption, sizeof kFolderCaption - 1);
        break;
    case BackgroundAdditions::ProgressTrack:
        BlendPicture(dc, kTrackImageId, 25, 340, true);
        BlendPicture(dc, kBarLeftEndImageId, 26, 341, false);
        platform::SetTransparentTextBackground(dc);
        platform::SetTextColour(dc, kProgressTextColour);
        DrawCaption(dc, -22, 85, 275, kPercentSign, sizeof kPercentSign - 1);
        DrawCaption(dc, -13, 25, 310, kStatusLine, sizeof kStatusLine - 1);
        break;
    }
    cacheBuilt = true;
}

bool PageBackground::HandleBackground(UINT message, WPARAM wParam, LPARAM, LRESULT& result)
{
    if (message != WM_ERASEBKGND) return false;
    HDC eraseDc = reinterpret_cast<HDC>(wParam);
    if (!cacheBuilt) BuildCache(eraseDc);
    platform::CopyArea(eraseDc, 0, 0, cacheWidth, cacheHeight, cache.Dc(), 0, 0);
    // A nonzero answer tells Windows the background is already erased, so default processing does
    // not paint over the copy.
    result = 1;
    return true;
}
