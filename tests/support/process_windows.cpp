/*
 * Looks at another process's windows from outside. VisibleWindowsOf enumerates the top-level
 * windows and keeps the visible ones owned by the process, filtered by exact title when one is
 * given. WaitForAnyWindowOf polls it, and ChildTexts joins the texts of a window's children.
 */
#include "tests/support/process_windows.h"

namespace {

// Carries the filter into the enumeration callback and the matching windows back out, all through
// the one LPARAM.
struct Search {
    DWORD processId;
    const char* title;
    std::vector<HWND> windows;
};

} // namespace

std::vector<HWND> VisibleWindowsOf(DWORD processId, const char* title)
{
    Search search{processId, title, {}};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != s->processId || !IsWindowVisible(window)) return TRUE;
            char text[256] = {};
            // Titles are read into 255 characters at most, so a longer title is compared
            // truncated.
            GetWindowTextA(window, text, sizeof text);
            if (!s->title || std::string(text) == s->title) s->windows.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.windows;
}

HWND WaitForAnyWindowOf(DWORD processId)
{
    // 1000 looks with a 10 ms pause between them make about 10 s; the pause sits in the increment,
    // so it comes only after a look that found nothing.
    for (int i = 0; i < 1000; ++i, Sleep(10)) {
        std::vector<HWND> windows = VisibleWindowsOf(processId);
        // The first window in enumeration order; it need not be the process's main window.
        if (!windows.empty()) return windows[0];
    }
    return nullptr;
}

std::string ChildTexts(HWND window)
{
    std::string all;
    // EnumChildWindows also visits the children's children, and the texts are joined with no
    // separator, e.g. "Error" and "OK" give "ErrorOK".
    EnumChildWindows(
        window,
        [](HWND child, LPARAM param) -> BOOL {
            char text[512] = {};
            GetWindowTextA(child, text, sizeof text);
            *reinterpret_cast<std::string*>(param) += text;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    return all;
}
