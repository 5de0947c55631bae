/*
 * Thin GDI wrappers for the windows' text: a font of a named face owned by UniqueFont, a
 * transparent background, the text colour, ANSI text output and the hollow brush.
 */
#include "platform/gdi_text.h"

namespace platform {

UniqueFont CreateFaceFont(const char* face, int height, bool underline)
{
    // A width of 0 lets GDI choose the width that keeps the face's proportions at the given
    // height.
    return UniqueFont(CreateFontA(height, 0, 0, 0, FW_DONTCARE, FALSE, underline ? TRUE : FALSE, FALSE,
                                  ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_DONTCARE, face));
}

void SetTransparentTextBackground(HDC dc) { SetBkMode(dc, TRANSPARENT); }
void SetTextColour(HDC dc, COLORREF colour) { SetTextColor(dc, colour); }

bool DrawTextAt(HDC dc, int x, int y, const char* text, int length)
{
    return TextOutA(dc, x, y, text, length) != FALSE;
}

// A stock object owned by the system, so callers never delete it.
HBRUSH NullBrush() { return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)); }

} // namespace platform
