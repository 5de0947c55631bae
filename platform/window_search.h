// Walking the windows of the desktop and reading their properties.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

namespace platform {

// Calls visit for each top-level window until it returns false.
void ForEachTopWindow(const std::function<bool(HWND)>& visit);
// Calls visit for each window below parent, children and deeper, until it returns false.
void ForEachChildWindow(HWND parent, const std::function<bool(HWND)>& visit);
// The id of the process that made the window; 0 when the window is gone.
std::uint32_t WindowProcessId(HWND window);
// The value of the window's property, or null when it has none.
HANDLE ReadWindowProperty(HWND window, const wchar_t* name);

} // namespace platform
