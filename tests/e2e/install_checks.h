// Checks of what a silent install left, shared by the end-to-end suites.
#pragma once

#include "tests/support/expected_install.h"

#include <cstddef>
#include <string>

// The payload file of catalogue entry i in the build tree, and where an install puts it.
std::string PayloadFile(int i);
std::string InstalledFile(const std::string& folder, int i);
// The catalogue index of a relative path ("/" separators); -1 when it names no entry.
int CatalogueIndex(const std::string& entry);

// The longest install folder below which every catalogue file fits in 259 characters.
std::size_t LongestInstallFolder();

// Every catalogue file is installed with the payload's exact bytes, except the entry named
// in `except` (a catalogue path with "/" separators).
void ExpectCompleteInstall(const std::string& folder, const std::string& except = "");
// How many catalogue files below folder hold the payload's exact bytes.
int WholeFileCount(const std::string& folder);
// Each value of a registration of folder has its exact data, type and size.
void ExpectRegistration(const std::string& folder);
// The shortcut starts its target in the target's folder, shown normally, and sets nothing else.
void ExpectShortcut(const ExpectedShortcut& expected);

// A Windows 7 profile has the Quick Launch and pinned-taskbar folders; a fresh prefix lacks them.
void MakeQuickLaunchFolders();
std::string DesktopFile(const std::string& name);
std::string UninstallKey(const std::string& name);
// The carried collector files ("Col….tmp") in the temporary folder.
int TempCollectorCount();
