// Registration of the installed client with Windows: its uninstall entry, the vendor value
// that tells the client's other programs where it is, and optionally its autorun value.
// Every value goes through WriteRegistryString, which records it in the install log.
#pragma once

#include "engine/install_state.h"
#include "engine/registry_keys.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class InstallTransaction;

// "HKCR", "HKCU", "HKLM", "HKU" or "HKCC", matched byte for byte; anything else is HKEY_LOCAL_MACHINE.
HKEY ChooseRegistryRoot(const char* rootName);

// The byte size a string value is stored with: its UTF-16 code units before the terminator,
// times two. The terminator is not stored.
std::uint32_t RegistryStringSize(const wchar_t* text);

// Creates or opens root\keyPath and stores valueName = data as a string value, both given as
// ANSI text and stored as UTF-16; then appends the value's lines to the install log. Failures
// are logged too. Text longer than 1023 UTF-16 code units is not stored at all (never a cut
// copy) and is logged as a failed store. True when the value was stored.
bool WriteRegistryString(const char* rootName, const char* keyPath, const char* valueName, const char* data);

// out := the quoted path of command's program inside folder, then command's arguments:
// ("C:\a", "cleanout.exe -s") gives "C:\a\cleanout.exe" in quotation marks, a space and -s.
// False (out untouched) when it would not fit 259 characters.
bool BuildInstalledCommand(char (&out)[kPathBufferSize], const char* folder, const char* command);

// One value of the registration, below HKEY_LOCAL_MACHINE.
struct RegistrationValue {
    std::string key;
    std::string name;
    std::string data;
};
// The uninstall entry's values, the vendor value and, when installState.autoRun is set, the Run
// value, for the client in folder (backslashes, no trailing one), in the order they are
// written. A value whose data would not fit 259 characters is left out rather than cut short.
std::vector<RegistrationValue> RegistrationValues(const char* folder);

// Writes every registration value, each kept by tx first so that a rollback restores what
// stood there. True when every one was stored.
bool RegisterClient(const char* folder, InstallTransaction& tx);
