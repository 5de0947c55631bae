// Asking the shell to apply a verb to a file.
#pragma once

namespace platform {

// ShellExecute with no owner window, parameters or folder; true when the shell accepted it.
bool RunShellVerb(const char* verb, const char* file, int showCommand);

} // namespace platform
