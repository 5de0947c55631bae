/*
 * Resolves a CSIDL folder through the shell's item list to a path in the caller's MAX_PATH buffer.
 */
#include "platform/special_folders.h"

#include <windows.h>
#include <shlobj.h>

#include <cstring>

namespace platform {

// These pin the header's plain numbers to the SDK's constants.
static_assert(kCommonProgramsFolder == CSIDL_COMMON_PROGRAMS);
static_assert(kCommonDesktopFolder == CSIDL_COMMON_DESKTOPDIRECTORY);
static_assert(kAppDataFolder == CSIDL_APPDATA);
static_assert(kFolderPathSize == MAX_PATH);

bool GetSpecialFolderPath(int csidl, char (&path)[kFolderPathSize])
{
    std::memset(path, 0, sizeof path);
    LPITEMIDLIST items = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &items))) return false;
    BOOL converted = SHGetPathFromIDListA(items, path);
    CoTaskMemFree(items);
    // Clearing the path on a failed conversion keeps the rule that false comes with an empty path.
    if (!converted) std::memset(path, 0, sizeof path);
    return path[0] != '\0';
}

} // namespace platform
