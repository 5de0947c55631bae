// What an install of this edition leaves, written out by hand from the product's description,
// for the tests to compare the setup's output with.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

extern const char kUninstallEntryKey[]; // below HKEY_LOCAL_MACHINE
extern const char kVendorKey[];
extern const char kRunKeyPath[];
extern const char kInstallLogFile[];

// The 704 bytes of "uninstall.dat".
std::string ExpectedUninstallData();

struct ExpectedValue {
    std::string key;
    std::string name;
    std::string data;     // ANSI
    std::size_t units;    // UTF-16 code units of data
};
// The values a registration of folder writes, in the order they are written; the Run value last
// when autoRun is set.
std::vector<ExpectedValue> ExpectedRegistration(const std::string& folder, bool autoRun);

// The four lines one stored value leaves in the install log.
std::string ExpectedValueLogLines(const std::string& data, std::size_t units);

struct ExpectedShortcut {
    std::string link;
    std::string target;
};
// Quick Launch, pinned, all-users desktop, then the three Start-menu group shortcuts.
std::vector<ExpectedShortcut> ExpectedShortcuts(const std::string& folder);
