#include "engine/install_worker.h"

#include "engine/held_install_folder.h"
#include "engine/install_outcome.h"
#include "engine/install_state.h"
#include "engine/install_target.h"
#include "engine/path_text.h"
#include "engine/payload.h"
#include "engine/previous_install.h"
#include "engine/registration.h"
#include "engine/running_client.h"
#include "engine/shortcuts.h"
#include "engine/uninstall_data.h"
#include "engine/usage_reports.h"
#include "platform/process.h"

namespace {

constexpr std::uint32_t kPauseBeforeExtractionMs = 1000;

void Finish(InstallOutcome outcome)
{
    installState.outcome = outcome;
    installState.installDone.store(true, std::memory_order_release);
}

} // namespace

// The folder is taken once, checked, and every step gets it in the form it needs: nothing a
// page does meanwhile changes where files go. It is held from its check to the end, so that
// nobody can swap it, or a folder above it, for a link meanwhile. No step stops the ones after it.
DWORD WINAPI InstallWorker(void*)
{
    if (!ClaimInstall()) return 0; // one install per process: the first worker reports for it
    InstallTarget target;
    InstallFolderHold held;
    if (!TakeInstallTarget(installState.installDir, target) ||
        held.Take(target.backslash) == InstallFolderHold::Outcome::Refused) {
        Finish(InstallOutcome::Refused);
        return 0;
    }
    // A client asked to close may still hold its files: it is waited for, or nothing is replaced.
    if (!WaitForClosingClient()) {
        Finish(InstallOutcome::Incomplete);
        return 0;
    }
    RemovePreviousDesktopShortcuts(target.chosen);
    RemovePreviousUninstallEntry(target.backslashCopy);
    DeleteCleanupList(target.slash);
    platform::SleepFor(kPauseBeforeExtractionMs);
    UnwrittenFiles unwritten;
    ExtractPayload(target.slash, unwritten);
    SendInstallReport(target.slash);
    bool dataWritten = WriteUninstallData(target.backslash);
    if (installState.createShortcuts) CreateDesktopShortcuts(target.backslash);
    CreateStartMenuGroup(target.backslash);
    RegisterClient(target.backslash);
    LogUnwrittenFiles(unwritten);
    // The pages start the client from the folder the files went to.
    CopyPath(installState.installDir, target.backslash);
    held.Release();
    Finish(JudgeInstall(unwritten, dataWritten));
    return 0;
}
