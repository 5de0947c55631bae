/*
 * Thin wrappers for creating an edit child, reading and writing window text, and colouring an edit
 * box's text.
 */
#include "platform/edit_box.h"

#include "platform/app_module.h"

namespace platform {

HWND CreateEditBox(HWND parent, const char* windowName, int x, int y, int width, int height, int id)
{
    // The control id travels in the HMENU slot, as child windows take it.
    return CreateWindowExA(0, "EDIT", windowName, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, x, y, width, height,
                           parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), AppModule().Instance(),
                           nullptr);
}

void ReadWindowText(HWND window, char* buffer, int size)
{
    if (size <= 0) return;
    buffer[0] = '\0';
    int length = GetWindowTextA(window, buffer, size);
    // GetWindowTextA returns 0 on failure. The index is clamped into 0 to size - 1, so the buffer
    // always ends with a zero.
    buffer[length < size ? (length < 0 ? 0 : length) : size - 1] = '\0';
}

bool WriteWindowText(HWND window, const char* text) { return SetWindowTextA(window, text) != FALSE; }

HBRUSH ColourEditText(HDC dc, COLORREF colour)
{
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
}

} // namespace platform
