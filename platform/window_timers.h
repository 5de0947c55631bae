// Window timers: WM_TIMER messages posted to a window, no callback.
#pragma once

#include <windows.h>

#include <cstdint>

namespace platform {

// Starts (or restarts) timer id of window; the system raises intervals below 10 ms to 10 ms.
bool StartWindowTimer(HWND window, std::uintptr_t id, std::uint32_t intervalMs);
bool StopWindowTimer(HWND window, std::uintptr_t id);

} // namespace platform
