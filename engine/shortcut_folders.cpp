/*
 * Asks the shell for the all-users desktop, the user's application data and the all-users Start
 * menu programs folders, and derives Quick Launch, the taskbar pin folder and the program group
 * from them. ShortcutFolders flattens the same places into a list, leaving out every one the shell
 * did not name.
 */
#include "engine/shortcut_folders.h"

#include "engine/edition.h"
#include "engine/install_state.h"
#include "platform/special_folders.h"

namespace {

std::string SpecialFolder(int csidl)
{
    // An unresolved folder becomes an empty string, and everything built on it stays empty too.
    char path[kPathBufferSize];
    return platform::GetSpecialFolderPath(csidl, path) ? std::string(path) : std::string();
}

} // namespace

ShortcutPlaces FindShortcutPlaces()
{
    ShortcutPlaces places;
    places.desktop = SpecialFolder(platform::kCommonDesktopFolder);
    std::string appData = SpecialFolder(platform::kAppDataFolder);
    if (!appData.empty()) {
        places.quickLaunch = appData + kQuickLaunchBelowAppData;
        // The Quick Launch suffix ends in a backslash. For example, appData "C:\U" gives
        // "C:\U\Microsoft\Internet Explorer\Quick Launch". The pinned folder then adds "\User
        // Pinned\TaskBar" after dropping its own trailing backslash.
        places.quickLaunch.pop_back(); // no trailing backslash
        places.pinned = places.quickLaunch + "\\" + kPinnedBelowQuickLaunch;
        places.pinned.pop_back();
    }
    places.programs = SpecialFolder(platform::kCommonProgramsFolder);
    if (!places.programs.empty()) places.group = places.programs + "\\" + EditionConstants::displayName;
    return places;
}

std::vector<std::string> ShortcutFolders()
{
    ShortcutPlaces places = FindShortcutPlaces();
    std::vector<std::string> folders;
    for (const std::string& folder : {places.desktop, places.quickLaunch, places.pinned, places.programs, places.group})
        if (!folder.empty()) folders.push_back(folder);
    return folders;
}
