/*
 * Starts and stops window timers; a second start with the same window and id replaces that timer.
 */
#include "platform/window_timers.h"

namespace platform {

bool StartWindowTimer(HWND window, std::uintptr_t id, std::uint32_t intervalMs)
{
    return SetTimer(window, id, intervalMs, nullptr) != 0;
}

bool StopWindowTimer(HWND window, std::uintptr_t id) { return KillTimer(window, id) != FALSE; }

} // namespace platform
