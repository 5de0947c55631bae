/*
 * Runs the silent install. It checks the payload first, then settles the folder, either from the
 * argument or from the default, which is resolved and checked. Only after that does it send the
 * start report and run InstallWorker, on its own thread or else inline. Finally it polls
 * installState.installDone and maps installState.outcome to the exit status.
 */
#include "driver/silent_install.h"

#include "engine/folder_rules.h"
#include "engine/install_target.h"
#include "engine/install_worker.h"
#include "engine/payload_integrity.h"
#include "engine/path_text.h"
#include "engine/usage_reports.h"
#include "platform/process.h"

namespace {
constexpr std::uint32_t kDonePollMs = 1000;
}

bool TakeFolderArgument(const char* argument, char (&dir)[kPathBufferSize])
{
    char folder[kPathBufferSize];
    if (!CopyPath(folder, argument)) return false;
    // Each "?" becomes a space, so "D:\My?Games" yields "D:\My Games".
    for (char& c : folder)
        if (c == '?') c = ' ';
    // The folder is only copied into dir once it has passed the check, so a refused folder leaves
    // dir as it was.
    if (!IsInstallTarget(folder)) return false;
    return CopyPath(dir, folder);
}

int ExitStatusFor(InstallOutcome outcome)
{
    // Complete maps to 1 and every other outcome goes through FailedInstallExitStatus.
    return outcome == InstallOutcome::Complete ? kExitStatusAfterRun : FailedInstallExitStatus(outcome);
}

int RunSilentInstall(RunMode mode, const char* folderArgument)
{
    if (!PayloadIsIntact()) return kExitStatusDamagedCopy;
    // The folder is settled before anything is sent or written: a refused one changes nothing.
    if (mode == RunMode::SilentWithFolder) {
        if (!TakeFolderArgument(folderArgument, installState.installDir)) return kExitStatusFolderRefused;
    } else {
        char resolved[kPathBufferSize];
        // resolved starts as a copy of the current installDir and is written back only when it
        // resolves and passes IsInstallTarget.
        if (!CopyPath(resolved, installState.installDir) || !ResolveInstallDir(resolved) ||
            !IsInstallTarget(resolved))
            return kExitStatusFolderRefused;
        CopyPath(installState.installDir, resolved);
    }
    SendStartReport();
    installState.autoRun = false;
    // Without a thread of its own the install runs here; it is never skipped.
    if (!platform::StartDetachedThread(InstallWorker)) InstallWorker(nullptr);
    while (!installState.installDone.load(std::memory_order_acquire)) platform::SleepFor(kDonePollMs);
    return ExitStatusFor(installState.outcome);
}
