#include "platform/ui_thread.h"

#include "platform/system_library.h"
#include "platform/unique_owner.h"

#include <commctrl.h>

namespace platform {

bool PrepareWindowsThread()
{
    DefWindowProcA(nullptr, WM_NULL, 0, 0);
    // The common controls are loaded for the pages, not with the program: a silent install
    // shows nothing, and their start (their window classes, the visual style) would be most
    // of its own. The manifest's version 6 is the one loaded.
    HMODULE library = LoadSystemLibrary(L"comctl32.dll");
    BOOL(WINAPI * initCommonControls)(const INITCOMMONCONTROLSEX*) = nullptr;
    if (!library || !ResolveFunction(library, "InitCommonControlsEx", &initCommonControls)) return false;
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_BAR_CLASSES;
    return initCommonControls(&controls) != FALSE;
}

bool StartThreadWith(DWORD(WINAPI* routine)(void*), void* parameter)
{
    UniqueHandle thread(CreateThread(nullptr, 0, routine, parameter, 0, nullptr));
    return static_cast<bool>(thread);
}

bool RouteDialogMessage(HWND dialog, MSG* message) { return IsDialogMessageA(dialog, message) != FALSE; }

} // namespace platform
