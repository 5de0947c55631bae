// Reading back what an install registered, independently of the setup's own code: registry
// values through the UTF-16 registry calls (exact type and size), shortcuts through the shell's
// own shell-link interface, shell folders through the shell. Texts come back in the ANSI code page.
// Keys below HKEY_LOCAL_MACHINE are those of the setup's registry view (SetupUnderTest()): for the
// 32-bit build on 64-bit Windows, "SOFTWARE\..." is SOFTWARE\Wow6432Node\....
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct RegistryString {
    bool found = false;
    DWORD type = REG_NONE;
    DWORD sizeBytes = 0;  // as the registry reports it
    std::wstring wide;    // the data up to its first NUL
    std::string text;     // the same in the ANSI code page
};

RegistryString ReadRegistryString(HKEY root, const std::string& keyPath, const std::string& valueName);
// Every value name under the key, in the registry's order; empty when the key does not open.
std::vector<std::string> RegistryValueNames(HKEY root, const std::string& keyPath);
bool RegistryKeyExists(HKEY root, const std::string& keyPath);
// Creates the key (and its parents) with one string value; an empty name only creates the key.
bool PlantRegistryString(HKEY root, const std::string& keyPath, const std::string& valueName, const std::string& data);

struct Shortcut {
    bool loaded = false;
    std::string target;
    std::string workingDirectory;
    int showCommand = 0;
    std::string arguments;
    std::string description;
    std::string iconLocation;
    WORD hotKey = 0;
};

// Loads a .lnk file through IShellLinkW / IPersistFile (initialising COM around it).
Shortcut ReadShortcut(const std::string& linkPath);

// The shell folder of a CSIDL number, without a trailing backslash.
std::string SpecialFolder(int csidl);
// The user's Quick Launch folder, without a trailing backslash.
std::string QuickLaunchFolder();
// Creates the folder and all its parents.
bool MakeFolders(const std::string& path);

std::string ToAnsi(const std::wstring& wide, UINT codePage = CP_ACP);

// The paths Windows is to remove when it next starts (the delete entries of the Session
// Manager's PendingFileRenameOperations), in their order, without "\??\"; none without the value.
std::vector<std::string> PendingRemovalsAtReboot();
// Forgets them all: a test's entries must not remove anything of a later test's.
void ClearPendingRemovalsAtReboot();
