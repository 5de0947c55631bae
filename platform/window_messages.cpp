/*
 * Thin ANSI wrappers that post messages, create a STATIC child in the program's module, find
 * dialog items and set a control's font.
 */
#include "platform/window_messages.h"

#include "platform/app_module.h"

namespace platform {

bool PostToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostMessageA(window, message, wParam, lParam) != FALSE;
}

bool PostToParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A window with no parent gives null here, and PostMessage to a null window lands in the
    // calling thread's queue instead.
    return PostMessageA(GetParent(window), message, wParam, lParam) != FALSE;
}

HWND CreateStaticText(HWND parent, const char* text, DWORD style, const RECT& rect, int id)
{
    // A child window takes its control id through the menu parameter.
    return CreateWindowExA(0, "STATIC", text, style, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           AppModule().Instance(), nullptr);
}

HWND DialogItem(HWND dialog, int id) { return GetDlgItem(dialog, id); }

void SetWindowFont(HWND window, HFONT font, bool redraw)
{
    // The font is only lent to the control; the caller must keep it alive while the control draws
    // with it.
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw ? TRUE : FALSE);
}

} // namespace platform
