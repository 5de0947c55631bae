// The registry keys the install writes below HKEY_LOCAL_MACHINE, and the size of its registry
// texts: what the registration writes and the transaction may find in a journal.
#pragma once

// An uninstall entry's key is this followed by its name.
inline constexpr char kUninstallKeyPrefix[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
inline constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run\\";
inline constexpr char kRunValueName[] = "movani";

// The conversion buffers of a registry text: 1023 UTF-16 code units and a terminator.
inline constexpr int kRegistryTextUnits = 1024;
