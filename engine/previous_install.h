// Traces that an earlier installation in the install folder left outside it: its desktop
// shortcuts and its uninstall entry. Their names come from the data file it left in the folder,
// the setup's own "uninstall.dat" or an Inno Setup "unins000.dat"; only its first 192 bytes
// are read. That file lies in a folder other users may be able to write, so a name from it is
// used only when it is a plain name (see IsPlainName).
#pragma once

#include "engine/install_state.h"

#include <cstddef>
#include <string>
#include <vector>

class InstallTransaction;

inline constexpr std::size_t kFirstFieldSize = 64;  // own file: desktop shortcut file name; Inno: "Inno…" text
inline constexpr std::size_t kIdFieldSize = 128;    // own file: display name; Inno: application id
inline constexpr std::size_t kPreviousDataHeadSize = kFirstFieldSize + kIdFieldSize;

inline constexpr char kInnoSetupLogName[] = "unins000.dat";

// Each field up to its first NUL; a field that fills its whole width is used at that width.
struct PreviousInstallData {
    char firstField[kFirstFieldSize + 1];
    char nameField[kIdFieldSize + 1];
};

// path := folder\unins000.dat if it exists, else folder\uninstall.dat if that exists; false
// when neither does.
bool ChoosePreviousInstallData(const char* folder, char (&path)[kPathBufferSize]);

// The two fields of a file's first 192 bytes; a shorter file leaves the rest zero.
PreviousInstallData SplitPreviousInstallData(const unsigned char (&head)[kPreviousDataHeadSize]);
// False when the file cannot be opened or read.
bool ReadPreviousInstallData(const char* path, PreviousInstallData* data);

// An Inno Setup log's first field begins with "Inno" (case-sensitive) and names no file.
bool IsInnoSetupLog(const PreviousInstallData& data);

// True when name names nothing outside the folder or key it is joined to: no "\" or "/", no
// drive colon, no "..", judged on its UTF-16 form; a name longer than 128 code units is not plain.
bool IsPlainName(const char* name);

// Sets aside, on the all-users desktop, the earlier shortcut named by the first field (not for
// an Inno Setup log) and the one named after the name field with ".lnk". folder is the install
// folder as it was chosen, read where the earlier data file lies. False when tx cannot record it.
bool RemovePreviousDesktopShortcuts(const char* folder, InstallTransaction& tx);

// Removes, kept by tx, the uninstall keys named by the earlier data file in folder (backslash
// form). False when tx cannot record it.
bool RemovePreviousUninstallEntry(const char* folder, InstallTransaction& tx);

// The keys below HKLM of an earlier uninstall entry called name: ...\Uninstall\<name> and
// ...\Uninstall\<name>_is1. None for an empty name or one that is not a plain name.
std::vector<std::string> UninstallKeysOf(const char* name);
