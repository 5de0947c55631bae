// The system edit control, and the text of any window.
#pragma once

#include <windows.h>

namespace platform {

// A borderless single-line "EDIT" child that scrolls its text sideways, visible.
HWND CreateEditBox(HWND parent, const char* windowName, int x, int y, int width, int height, int id);
// Copies at most size - 1 bytes of the window's text into buffer, always terminated.
void ReadWindowText(HWND window, char* buffer, int size);
bool WriteWindowText(HWND window, const char* text);
// What an edit box's WM_CTLCOLOREDIT answers: text in colour over a transparent background,
// on the stock white brush.
HBRUSH ColourEditText(HDC dc, COLORREF colour);

} // namespace platform
