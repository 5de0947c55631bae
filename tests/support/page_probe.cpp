/*
 * Reads back what a window did from outside: its layered alpha and a message waiting in its queue.
 * Tick uses SendMessageA, so the window's timer handler has run by the time Tick returns.
 */
#include "tests/support/page_probe.h"

std::optional<int> AlphaOf(HWND window)
{
    BYTE alpha = 0;
    DWORD flags = 0;
    if (!GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) || !(flags & LWA_ALPHA)) return std::nullopt;
    return alpha;
}

std::optional<MSG> TakePosted(HWND window, UINT message)
{
    MSG msg = {};
    // The same message number is both bounds, so only that kind is removed; other queued messages
    // stay.
    if (!PeekMessageA(&msg, window, message, message, PM_REMOVE)) return std::nullopt;
    return msg;
}

void Tick(HWND window, UINT_PTR id) { SendMessageA(window, WM_TIMER, id, 0); }
