// Shell folders by CSIDL number.
#pragma once

namespace platform {

inline constexpr int kCommonProgramsFolder = 23; // CSIDL_COMMON_PROGRAMS: the all-users Start-menu programs
inline constexpr int kCommonDesktopFolder = 25;  // CSIDL_COMMON_DESKTOPDIRECTORY
inline constexpr int kAppDataFolder = 26;        // CSIDL_APPDATA: the user's roaming application data

inline constexpr int kFolderPathSize = 260;

// The file-system path of the shell folder, without a trailing backslash; false, and path
// empty, when the shell cannot resolve it.
bool GetSpecialFolderPath(int csidl, char (&path)[kFolderPathSize]);

} // namespace platform
