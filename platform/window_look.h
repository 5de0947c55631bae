// How a top-level window presents itself: extended style, layered opacity, title and icons.
#pragma once

#include "platform/unique_owner.h"

#include <cstdint>

namespace platform {

// Adds the extended style bits unless the window has them all already.
void AddExtendedStyle(HWND window, DWORD bits);
// The whole window at constant opacity alpha (0 transparent, 255 opaque); it must be layered.
bool SetLayeredAlpha(HWND window, std::uint8_t alpha);
// The opacity last set; false when the window has none.
bool LayeredAlpha(HWND window, std::uint8_t* alpha);
bool SetWindowTitle(HWND window, const char* text);

// The icons a window shows in the task bar and Alt+Tab (big) and its caption (small).
struct WindowIcons {
    UniqueIcon bigIcon;
    UniqueIcon smallIcon;
};
// Loads icon resource iconId of the program at the system's big and small icon sizes and gives
// them to window (WM_SETICON); a missing resource leaves the window's default icons.
WindowIcons SetWindowIcons(HWND window, int iconId);

} // namespace platform
