// Preparing a thread for windows, and starting a second user-interface thread.
#pragma once

#include <windows.h>

namespace platform {

// DefWindowProcA once before the first window, then the common controls' bar classes.
bool PrepareWindowsThread();
// Starts routine(parameter) on a new thread whose handle is not kept; false when it cannot start.
bool StartThreadWith(DWORD(WINAPI* routine)(void*), void* parameter);
// The dialog manager's keyboard handling for a modeless dialog; true when it took the message.
bool RouteDialogMessage(HWND dialog, MSG* message);

} // namespace platform
