// The windows a started setup shows, seen from outside as a user would see them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The process's visible top-level windows, with exactly that title when one is given.
std::vector<HWND> VisibleWindowsOf(DWORD processId, const char* title = nullptr);
// Waits (up to about 10 s) for any visible top-level window of the process; null when none came.
HWND WaitForAnyWindowOf(DWORD processId);
// The texts of a window's children, one after the other: what a message dialog says.
std::string ChildTexts(HWND window);
