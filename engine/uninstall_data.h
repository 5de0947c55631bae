// The uninstall data file "uninstall.dat" in the install folder: 704 bytes of fixed layout for
// the client's uninstaller, whose first two fields the next setup reads back. Six NUL-padded
// ANSI fields, no header, length, version or checksum.
#pragma once

#include "engine/counted_path_table.h"

#include <cstddef>

inline constexpr std::size_t kShortcutFieldSize = 64;  // offset 0: the desktop shortcut's file name
inline constexpr std::size_t kNameFieldSize = 128;     // offset 64: the uninstall entry's name
inline constexpr std::size_t kEntryFieldSize = 128;    // offset 192 on: one per entry below
inline constexpr std::size_t kUninstallEntryCount = 4;
inline constexpr std::size_t kUninstallDataSize =
    kShortcutFieldSize + kNameFieldSize + kUninstallEntryCount * kEntryFieldSize;
static_assert(kUninstallDataSize == 704);

inline constexpr char kUninstallDataName[] = "uninstall.dat";

// What the client's uninstaller is told besides the two names; only the first 128 bytes of a
// slot are written.
extern const CountedPathTable<kUninstallEntryCount> UninstallDataEntries;

// The file's whole content for this edition.
void BuildUninstallData(unsigned char (&image)[kUninstallDataSize]);

// Starts the install log afresh, then replaces folder\uninstall.dat (folder: backslashes, no
// trailing one) with a new file and logs how that went; true when the file was written whole.
// A folder whose data file path would not fit 259 characters gets no data file and an empty log.
bool WriteUninstallData(const char* folder);

class InstallTransaction;
// The install's step: whatever stands under folder\uninstall.dat (an older one the cleanup
// kept, read-only) set aside through tx, then WriteUninstallData. True when it was written whole.
bool ReplaceUninstallData(const char* folder, InstallTransaction& tx);
