// Shell shortcut (.lnk) files, written through the shell-link object. The caller initialises COM.
#pragma once

namespace platform {

// Saves a shortcut at linkPath that starts target in workingDirectory with showCommand,
// replacing any file of that name. False when the shell-link object cannot be made or the
// file cannot be saved.
bool SaveShellLink(const char* target, const char* workingDirectory, int showCommand, const wchar_t* linkPath);

} // namespace platform
