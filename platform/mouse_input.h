// The mouse: cursor shape, hover and leave tracking, and the system's window drag.
#pragma once

#include <windows.h>

namespace platform {

void ShowHandCursor();

// The tracking record of a control that wants WM_MOUSEHOVER after hoverMs and WM_MOUSELEAVE.
TRACKMOUSEEVENT HoverAndLeaveTracking(HWND window, DWORD hoverMs);
bool TrackMouse(TRACKMOUSEEVENT& tracking);

// Lets the system move window as if its caption were pressed at the point of a button-down.
bool StartCaptionDrag(HWND window, LPARAM buttonDownPoint);

} // namespace platform
