// Fonts and ANSI text on device contexts.
#pragma once

#include "platform/unique_owner.h"

namespace platform {

// CreateFontA with the given face and height (negative: character height in pixels), normal
// weight, no italic or strike-out, ANSI_CHARSET and default precision, quality and pitch.
UniqueFont CreateFaceFont(const char* face, int height, bool underline);

void SetTransparentTextBackground(HDC dc);
void SetTextColour(HDC dc, COLORREF colour);
// Draws length bytes of text in the system code page with its top-left at (x, y).
bool DrawTextAt(HDC dc, int x, int y, const char* text, int length);
HBRUSH NullBrush();

} // namespace platform
