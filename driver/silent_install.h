// The silent install: no window, no message, no single-instance guard.
#pragma once

#include "driver/run_mode.h"
#include "engine/install_state.h"

// Turns the folder argument into the install folder: each "?" becomes a space. False when the
// result is not an installable folder (see IsInstallableFolder) or does not fit.
bool TakeFolderArgument(const char* argument, char (&dir)[kPathBufferSize]);

// Runs a silent install of the given form and returns the process exit status.
int RunSilentInstall(RunMode mode, const char* folderArgument);
