// How the command line chooses between the silent install and the wizard.
#pragma once

enum class RunMode {
    SilentWithFolder,    // "/verysilent <any> <folder>": exactly three arguments
    SilentDefaultFolder, // "/verysilent" first, any other count of arguments
    Wizard,              // everything else
};

inline constexpr int kExitStatusAfterRun = 1;
// A silent command line whose folder is refused ends with this status and changes nothing.
inline constexpr int kExitStatusFolderRefused = 2;
// A damaged copy of the setup (its payload differs from what the build recorded) ends with this
// status in either mode, having changed nothing.
inline constexpr int kExitStatusDamagedCopy = 4;

// argv[0] is the program; the switch is compared byte for byte, case-sensitively.
RunMode ChooseRunMode(int argc, const char* const* argv);
