// The process-wide install record shared by the pages, the entry point and the install worker.
#pragma once

#include "engine/counted_path_table.h"

#include <atomic>

inline constexpr std::size_t kPathBufferSize = kPathSlotSize; // 259 characters and a NUL

struct InstallState {
    char installDir[kPathBufferSize];
    bool createShortcuts;
    bool hideShortcutOption;
    bool autoRun;
    bool hideAutoRunOption;
    // The only field read while another thread may write it: stored with release order by
    // the worker, loaded with acquire order by its readers.
    std::atomic<bool> installDone;
};

extern InstallState installState;

// Puts every field back to its initial value (for a fresh run inside one process).
void ResetInstallState();
