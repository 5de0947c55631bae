// How the command line chooses between the silent install and the wizard.
#pragma once

#include "engine/install_outcome.h"

enum class RunMode {
    SilentWithFolder,    // "/verysilent <any> <folder>": exactly three arguments
    SilentDefaultFolder, // "/verysilent" first, any other count of arguments
    Wizard,              // everything else
};

// A complete silent install; kExitStatusFolderRefused, kExitStatusIncomplete and
// kExitStatusDamagedCopy are the others.
inline constexpr int kExitStatusAfterRun = 1;
// A damaged copy of the setup (its payload differs from what the build recorded) ends with this
// status in either mode, having changed nothing.
inline constexpr int kExitStatusDamagedCopy = 4;

// argv[0] is the program; the switch is compared byte for byte, case-sensitively.
RunMode ChooseRunMode(int argc, const char* const* argv);
