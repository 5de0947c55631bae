// Messages between windows, and the few standard child controls the kit uses.
#pragma once

#include <windows.h>

namespace platform {

// Queues the message for the window's thread and returns at once; false when it could not be queued.
bool PostToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
bool PostToParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A system "STATIC" text control showing text.
HWND CreateStaticText(HWND parent, const char* text, DWORD style, const RECT& rect, int id);
HWND DialogItem(HWND dialog, int id);
void SetWindowFont(HWND window, HFONT font, bool redraw);

} // namespace platform
