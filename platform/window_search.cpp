/*
 * Walks windows by passing the address of a std::function as the LPARAM of EnumWindows or
 * EnumChildWindows; one shared callback casts it back and turns its bool into the continue-or-stop
 * result.
 */
#include "platform/window_search.h"

namespace platform {

namespace {

using Visit = std::function<bool(HWND)>;

BOOL CALLBACK VisitWindow(HWND window, LPARAM visit)
{
    return (*reinterpret_cast<const Visit*>(visit))(window) ? TRUE : FALSE;
}

} // namespace

void ForEachTopWindow(const Visit& visit) { EnumWindows(VisitWindow, reinterpret_cast<LPARAM>(&visit)); }

void ForEachChildWindow(HWND parent, const Visit& visit)
{
    EnumChildWindows(parent, VisitWindow, reinterpret_cast<LPARAM>(&visit));
}

std::uint32_t WindowProcessId(HWND window)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

HANDLE ReadWindowProperty(HWND window, const wchar_t* name) { return GetPropW(window, name); }

} // namespace platform
