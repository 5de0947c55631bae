/*
 * Mouse helpers for controls: the hand cursor, a tracking record that asks for hover and leave
 * notices, and a window drag started by posting a caption press.
 */
#include "platform/mouse_input.h"

namespace platform {

void ShowHandCursor() { SetCursor(LoadCursorA(nullptr, IDC_HAND)); }

TRACKMOUSEEVENT HoverAndLeaveTracking(HWND window, DWORD hoverMs)
{
    TRACKMOUSEEVENT tracking = {};
    tracking.cbSize = sizeof tracking;
    tracking.dwFlags = TME_HOVER | TME_LEAVE;
    tracking.hwndTrack = window;
    tracking.dwHoverTime = hoverMs;
    return tracking;
}

// Each hover or leave notice ends the tracking, so a control calls this again to get the next.
bool TrackMouse(TRACKMOUSEEVENT& tracking) { return TrackMouseEvent(&tracking) != FALSE; }

bool StartCaptionDrag(HWND window, LPARAM buttonDownPoint)
{
    // HTCAPTION makes the default window procedure treat the press as one on the caption and run
    // its move loop.
    return PostMessageA(window, WM_NCLBUTTONDOWN, HTCAPTION, buttonDownPoint) != FALSE;
}

} // namespace platform
