// How the command line chooses between the silent install and the wizard.
#pragma once

#include "engine/install_outcome.h"

enum class RunMode {
    SilentWithFolder,    // "/verysilent <any> <folder>": exactly three arguments
    SilentDefaultFolder, // "/verysilent" first, any other count of arguments
    Wizard,              // everything else
};

// A complete silent install; kExitStatusFolderRefused and kExitStatusIncomplete are the others.
inline constexpr int kExitStatusAfterRun = 1;

// argv[0] is the program; the switch is compared byte for byte, case-sensitively.
RunMode ChooseRunMode(int argc, const char* const* argv);
