// The process-wide install record shared by the pages, the entry point and the install worker.
#pragma once

#include "engine/counted_path_table.h"

#include <atomic>

inline constexpr std::size_t kPathBufferSize = kPathSlotSize; // 259 characters and a NUL

// What the install worker made of its run, read once installDone is seen.
enum class InstallOutcome : unsigned char {
    Complete,   // every payload file written whole, and the uninstall data
    Incomplete, // the install ran, but some of that could not be written
    Refused,    // the folder was no install target: nothing was changed
};

struct InstallState {
    char installDir[kPathBufferSize];
    bool createShortcuts;
    bool hideShortcutOption;
    bool autoRun;
    bool hideAutoRunOption;
    // The only field read while another thread may write it: stored with release order by
    // the worker, loaded with acquire order by its readers.
    std::atomic<bool> installDone;
    // Written by the worker before it sets installDone, read only after installDone is seen.
    InstallOutcome outcome;
    // Taken by the first install worker of the process; any later one does nothing.
    std::atomic<bool> installStarted;
};

extern InstallState installState;

// True for the first caller in the process, false for every later one.
bool ClaimInstall();

// Puts every field back to its initial value (for a fresh run inside one process).
void ResetInstallState();
