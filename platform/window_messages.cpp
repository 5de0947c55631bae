#include "platform/window_messages.h"

namespace platform {

bool PostToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostMessageA(window, message, wParam, lParam) != FALSE;
}

} // namespace platform
