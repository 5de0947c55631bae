// Messages to windows of this or another program.
#pragma once

#include <windows.h>

namespace platform {

// Queues the message for the window's thread and returns at once; false when it could not be queued.
bool PostToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace platform
