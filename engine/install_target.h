// Where an install may go, checked in one place: every way into an install (both silent forms,
// each button of the pages, Enter, the folder browser) and the install worker itself ask here.
#pragma once

#include "engine/install_state.h"

// An installable folder (see IsInstallableFolder) that is no link and is reached through none:
// a junction or symbolic link at it or above it would send the cleanup and the files wherever
// it points.
bool IsInstallTarget(const char* folder);

// The install folder in the forms the install's steps take, copied once when the install starts.
struct InstallTarget {
    char chosen[kPathBufferSize];        // as the user or the command line gave it
    char slash[kPathBufferSize];         // "/" separators and one trailing "/"
    char backslashCopy[kPathBufferSize]; // the chosen text with every separator "\"
    char backslash[kPathBufferSize];     // "\" separators, no trailing one
};

// target := the forms of folder. False, and target left empty, when folder is no install target.
bool TakeInstallTarget(const char* folder, InstallTarget& target);
