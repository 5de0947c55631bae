// Where windows are: moving, centring and the position of a child in its parent.
#pragma once

#include <windows.h>

namespace platform {

bool MoveWindowTo(HWND window, int x, int y, int width, int height);

// Top-left corner that centres a window of the size of windowRect over area, then pushed
// inside workArea; a window larger than the work area keeps its left or top edge in it.
POINT CenteredPosition(const RECT& windowRect, const RECT& area, const RECT& workArea);

// Centres window over reference, or over its owner (GetParent) when reference is null. A
// missing, hidden or minimised reference gives the work area of the nearest monitor instead;
// the window always ends inside that monitor's work area.
bool CenterWindow(HWND window, HWND reference = nullptr);

// The window rectangle of control in its parent's client coordinates.
bool WindowRectInParent(HWND control, RECT* rect);

// The size of window's client area.
bool ClientSize(HWND window, int* width, int* height);

// The window's rectangle in screen coordinates.
bool ScreenRect(HWND window, RECT* rect);
HWND ParentWindow(HWND window);
HWND ActiveWindow();
bool ShowWindowAs(HWND window, int command);

} // namespace platform
