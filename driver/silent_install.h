// The silent install: no window, no message, no single-instance guard.
#pragma once

#include "driver/run_mode.h"
#include "engine/install_state.h"

// Turns the folder argument into the install folder: each "?" becomes a space. False when the
// result is no install target (see IsInstallTarget) or does not fit.
bool TakeFolderArgument(const char* argument, char (&dir)[kPathBufferSize]);

// The exit status of a silent install that ended so: 1 complete, 3 incomplete, 2 refused.
int ExitStatusFor(InstallOutcome outcome);

// Runs a silent install of the given form and returns the process exit status.
int RunSilentInstall(RunMode mode, const char* folderArgument);
