/*
 * Shows the shell's folder browser, turns the item it returns into a path in the caller's buffer,
 * and frees that item through the shell's allocator. The outcome tells a pick, a cancel and a
 * missing allocator apart.
 */
#include "platform/folder_browser.h"

#include "platform/unique_owner.h"

#include <shlobj.h>

#include <cstring>

namespace platform {

BrowseOutcome BrowseForFolder(HWND owner, const char* title, char (&picked)[MAX_PATH])
{
    std::memset(picked, 0, sizeof picked);
    BROWSEINFOA info = {};
    info.hwndOwner = owner;
    info.pszDisplayName = picked;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    LPITEMIDLIST item = SHBrowseForFolderA(&info);
    if (item) {
        std::memset(picked, 0, sizeof picked); // the display name is not a path
        SHGetPathFromIDListA(item, picked);
    }
    IMalloc* rawAllocator = nullptr;
    // Asked for only after the browser has closed, so a failure here reports NoAllocator even when
    // the user picked or cancelled.
    if (FAILED(SHGetMalloc(&rawAllocator)) || !rawAllocator) return BrowseOutcome::NoAllocator;
    ComPtr<IMalloc> allocator(rawAllocator);
    if (item) allocator.Get()->Free(item);
    return item ? BrowseOutcome::Picked : BrowseOutcome::Cancelled;
}

} // namespace platform
