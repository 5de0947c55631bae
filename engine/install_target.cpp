/*
 * Checks a folder as an install target. Only when every copy and conversion succeeds is the
 * caller's target given all four forms, which are first built in a local copy.
 */
#include "engine/install_target.h"

#include "engine/folder_rules.h"
#include "engine/held_install_folder.h"
#include "engine/path_text.h"

#include <cstring>

bool IsInstallTarget(const char* folder) { return IsInstallableFolder(folder) && IsReachedWithoutLinks(folder); }

bool TakeInstallTarget(const char* folder, InstallTarget& target)
{
    // Cleared first, so every false return leaves the target empty, even when a copy or conversion
    // fails after the check passed.
    target = InstallTarget{};
    if (!IsInstallTarget(folder)) return false;
    InstallTarget taken{};
    if (!CopyPath(taken.chosen, folder) || !CopyPath(taken.slash, folder)) return false;
    if (!ToSlashForm(taken.slash, taken.backslashCopy)) return false;
    std::memcpy(taken.backslash, taken.slash, sizeof taken.backslash);
    ToBackslashForm(taken.backslash);
    target = taken;
    return true;
}
