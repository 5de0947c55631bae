// The client's shell shortcuts: all-users desktop, Quick Launch, taskbar pin, and a group of
// three in the all-users Start menu. Every shortcut starts its target in the target's own
// folder, shown normally, with nothing else set. Names are ANSI text in the system code page.
#pragma once

#include "engine/install_state.h"
#include "engine/shortcut_folders.h"

#include <string>
#include <vector>

class InstallTransaction;

inline constexpr char kTaskbarPinVerb[] = "taskbarpin";
inline constexpr char kRepairShortcutName[] = "修复LSP";
inline constexpr char kUninstallShortcutWord[] = "卸载 ";
inline constexpr char kRepairProgram[] = "NetRestore.exe";

// dir := target cut before its last backslash; a target without one is used whole. False (dir
// untouched) when the target does not fit 259 characters.
bool ShortcutWorkingDirectory(const char* target, char (&dir)[kPathBufferSize]);

// Writes the shortcut file at linkPath pointing at target, replacing any file of that name.
// Nothing is written when the shell-link object cannot be made, or the link path does not fit.
void CreateShellShortcut(const char* target, const char* linkPath);

// The Quick Launch shortcut, the pinned one (after asking the shell to pin it; a shell that
// refuses changes nothing) and the all-users desktop one, each deleted first where it is
// named so, for the client in folder (backslashes, no trailing one). Used only when
// installState.createShortcuts is set.
void CreateDesktopShortcuts(const char* folder);

// The all-users Start-menu group named after the display name, with the client, LSP-repair
// and uninstall shortcuts of the client in folder. Made on every install.
void CreateStartMenuGroup(const char* folder);

// Before the two steps above: whatever stands under the names they write (with the desktop
// ones when desktop is set) is set aside through tx, and the files
// and the group folder they make are noted, so that a rollback puts the earlier ones back.
// False when tx cannot record it.
bool SetAsideShortcuts(bool desktop, InstallTransaction& tx);

