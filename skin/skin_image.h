// The skin's pictures and the drawing model of its controls: every picture is a "PNG"
// resource of the program; a control composes each of its looks once into an off-screen
// surface of its own size and shows itself by copying a whole surface to its window.
#pragma once

#include "platform/image.h"
#include "platform/surface.h"

#include <windows.h>

// Pure white: a surface presented with this key leaves these pixels out, so the parent's own
// drawing shows through them.
inline constexpr COLORREF kColourKey = RGB(255, 255, 255);
inline constexpr char kSkinFontFace[] = "微软雅黑";
inline constexpr int kPageBackgroundImageId = 201;
// The window styles of the skin's controls: a picture, and a button (a static control that
// reports its clicks to the parent).
inline constexpr DWORD kImageStyle = WS_CHILD | WS_VISIBLE;
inline constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | SS_NOTIFY;

// Loads resource (id, "PNG") of the program into image, freeing what it held before. True
// when the resource was found and loaded, whether or not it decoded: a caller that needs the
// picture tests image->IsNull().
bool LoadPngResource(CImage* image, int id);

// colour = colour * alpha / 255 (truncating) for every pixel, in place; alpha stays.
void PremultiplyAlpha(CImage& image);

// The skin's font face at height (negative: character height in pixels).
UniqueFont CreateSkinFont(int height, bool underline = false);

// A width x height surface for window, filled with white: the start of every look composed
// over white and presented with the colour key.
bool CreateWhiteSurface(platform::Surface& surface, HWND window, int width, int height);

// Blends the width x height rectangle of image at (xSrc, ySrc) onto dc at (xDest, yDest);
// only the part that lies inside the image is drawn, so a short strip leaves the rest as it was.
bool BlendImagePart(HDC dc, const CImage& image, int xDest, int yDest, int width, int height, int xSrc, int ySrc);

// Copies the piece of the page background under a control (position: the control's rectangle
// in its parent's client coordinates) onto the control's surface at (0,0).
bool CopyBackdrop(const platform::Surface& surface, const CImage& background, const RECT& position);
