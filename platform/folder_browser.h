// The shell's folder browser.
#pragma once

#include <windows.h>

namespace platform {

enum class BrowseOutcome {
    Picked,      // picked holds the folder (empty when the shell could not name it)
    Cancelled,   // the user closed the browser without a pick
    NoAllocator, // the shell's allocator was not available; nothing should change
};

// Runs SHBrowseForFolderA owned by owner, rooted at the desktop, file-system folders only, with
// title above the tree. picked receives the folder's path (zero-filled first).
BrowseOutcome BrowseForFolder(HWND owner, const char* title, char (&picked)[MAX_PATH]);

} // namespace platform
