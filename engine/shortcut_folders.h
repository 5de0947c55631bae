// Where the shortcut steps write: the folders of the shell they put the client's shortcuts in.
// The transaction reads the list to know where a journal may point; the shortcut steps write
// there. Neither needs the other for it.
#pragma once

#include <string>
#include <vector>

inline constexpr char kQuickLaunchBelowAppData[] = "\\Microsoft\\Internet Explorer\\Quick Launch\\";
inline constexpr char kPinnedBelowQuickLaunch[] = "User Pinned\\TaskBar\\";
inline constexpr char kShortcutExtension[] = ".lnk";

// Each folder with backslashes and no trailing one; empty when the shell does not name it.
struct ShortcutPlaces {
    std::string desktop;     // all users
    std::string quickLaunch; // the user's
    std::string pinned;      // the taskbar's, below Quick Launch
    std::string programs;    // the all-users Start menu's
    std::string group;       // the group named after the display name in it
};
ShortcutPlaces FindShortcutPlaces();

// The folders whose direct entries the shortcut steps write: every place above that the shell names.
std::vector<std::string> ShortcutFolders();
