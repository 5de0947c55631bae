/*
 * Places windows. Centring measures the window, picks the nearest monitor's work area or a usable
 * reference's rectangle, computes a centred top-left and clamps it into the work area; the other
 * helpers move, show or measure windows and map a child's rectangle into its parent's client
 * coordinates.
 */
#include "platform/window_placement.h"

namespace platform {

bool MoveWindowTo(HWND window, int x, int y, int width, int height)
{
    return MoveWindow(window, x, y, width, height, TRUE) != FALSE;
}

namespace {

LONG Centred(LONG size, LONG areaStart, LONG areaEnd, LONG workStart, LONG workEnd)
{
    // Example: size 900 over area and work area 0..800 gives (800 - 900) / 2 = -50, then -50 + 900
    // > 800 moves it to -100, then the start check lifts it to 0.
    LONG start = areaStart + (areaEnd - areaStart - size) / 2;
    if (start + size > workEnd) start = workEnd - size;
    // Checked last, so for a window wider than the work area the start edge wins over the end
    // edge.
    if (start < workStart) start = workStart;
    return start;
}

bool IsUsableReference(HWND reference)
{
    return reference && IsWindow(reference) && IsWindowVisible(reference) && !IsIconic(reference);
}

} // namespace

POINT CenteredPosition(const RECT& windowRect, const RECT& area, const RECT& workArea)
{
    return {Centred(windowRect.right - windowRect.left, area.left, area.right, workArea.left, workArea.right),
            Centred(windowRect.bottom - windowRect.top, area.top, area.bottom, workArea.top, workArea.bottom)};
}

bool CenterWindow(HWND window, HWND reference)
{
    if (!reference) reference = GetParent(window);
    RECT windowRect;
    if (!GetWindowRect(window, &windowRect)) return false;

    // The monitor comes from the reference while it still exists, otherwise from the window
    // itself.
    HMONITOR monitor = MonitorFromWindow(reference && IsWindow(reference) ? reference : window,
                                         MONITOR_DEFAULTTONEAREST);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(monitor, &info)) return false;

    RECT area = info.rcWork;
    // The reference's rectangle replaces the work area only when it is visible and not minimised;
    // a failed read puts the work area back.
    if (IsUsableReference(reference) && !GetWindowRect(reference, &area)) area = info.rcWork;

    POINT topLeft = CenteredPosition(windowRect, area, info.rcWork);
    // Only the position changes: size, z-order and activation are left alone.
    return SetWindowPos(window, nullptr, topLeft.x, topLeft.y, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

bool WindowRectInParent(HWND control, RECT* rect)
{
    // GetWindowRect gives screen coordinates including the frame; both corners are then mapped
    // into the parent's client area.
    if (!GetWindowRect(control, rect)) return false;
    HWND parent = GetParent(control);
    POINT topLeft = {rect->left, rect->top};
    if (!ScreenToClient(parent, &topLeft)) return false;
    POINT bottomRight = {rect->right, rect->bottom};
    ScreenToClient(parent, &bottomRight);
    *rect = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    return true;
}

bool ClientSize(HWND window, int* width, int* height)
{
    RECT client;
    if (!GetClientRect(window, &client)) return false;
    *width = client.right - client.left;
    *height = client.bottom - client.top;
    return true;
}

bool ScreenRect(HWND window, RECT* rect) { return GetWindowRect(window, rect) != FALSE; }

HWND ParentWindow(HWND window) { return GetParent(window); }
HWND ActiveWindow() { return GetActiveWindow(); }
bool ShowWindowAs(HWND window, int command) { return ShowWindow(window, command) != FALSE; }

} // namespace platform
