#include "platform/ui_thread.h"

#include "platform/unique_owner.h"

#include <commctrl.h>

namespace platform {

bool PrepareWindowsThread()
{
    DefWindowProcA(nullptr, WM_NULL, 0, 0);
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_BAR_CLASSES;
    return InitCommonControlsEx(&controls) != FALSE;
}

bool StartThreadWith(DWORD(WINAPI* routine)(void*), void* parameter)
{
    UniqueHandle thread(CreateThread(nullptr, 0, routine, parameter, 0, nullptr));
    return static_cast<bool>(thread);
}

bool RouteDialogMessage(HWND dialog, MSG* message) { return IsDialogMessageA(dialog, message) != FALSE; }

} // namespace platform
