#include "engine/install_worker.h"

#include "engine/install_outcome.h"
#include "engine/install_state.h"
#include "engine/install_target.h"
#include "engine/install_transaction.h"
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

constexpr std::uint32_t kPauseBeforeCommitMs = 1000;

void Finish(InstallOutcome outcome)
{
    installState.outcome = outcome;
    installState.installDone.store(true, std::memory_order_release);
}

// The whole client is written into the staging folder; nothing of an earlier install changes.
// *refused when a link took the place of the folder, or of one above it, after it was checked.
bool Prepare(const InstallTarget& target, InstallTransaction& tx, UnwrittenFiles& unwritten, bool* refused)
{
    UnwrittenFile failed;
    if (!tx.Begin(&failed, refused)) {
        if (!*refused) unwritten.push_back(failed);
        return false;
    }
    return StagePayload(target.backslash, tx, unwritten);
}

// Each step sets aside through tx whatever it removes or replaces; the first that fails stops
// the rest. The shortcuts are best effort; everything else must be in place to commit.
bool Commit(const InstallTarget& target, InstallTransaction& tx, UnwrittenFiles& unwritten, bool* dataWritten)
{
    // A client the user agreed to close may still hold its files: it is waited for, before the
    // first change, or the update is rolled back as for a held file.
    if (!WaitForClosingClient() || !RemovePreviousDesktopShortcuts(target.chosen, tx) || !RemovePreviousUninstallEntry(target.backslashCopy, tx) ||
        !DeleteCleanupList(target.backslash, tx) || !PlacePayload(target.backslash, tx, unwritten))
        return false;
    *dataWritten = ReplaceUninstallData(target.backslash, tx);
    if (!*dataWritten || !SetAsideShortcuts(installState.createShortcuts, tx)) return false;
    if (installState.createShortcuts) CreateDesktopShortcuts(target.backslash);
    CreateStartMenuGroup(target.backslash);
    return RegisterClient(target.backslash, tx) && tx.Commit();
}

} // namespace

// The folder is taken once, checked, and every step gets it in the form it needs: nothing a
// page does meanwhile changes where files go; the transaction holds the folder, and those above
// it, from its check to the end, so that nobody can swap one for a link meanwhile. All or
// nothing: a commit that cannot complete is rolled back whole, and the earlier install (or the
// folder's absence) is as it was.
DWORD WINAPI InstallWorker(void*)
{
    if (!ClaimInstall()) return 0; // one install per process: the first worker reports for it
    InstallTarget target;
    if (!TakeInstallTarget(installState.installDir, target)) {
        Finish(InstallOutcome::Refused);
        return 0;
    }
    const bool vendorKeyBefore = VendorKeyPresent(); // the install writes below it
    InstallTransaction tx(target.backslash);
    UnwrittenFiles unwritten;
    bool dataWritten = false;
    bool refused = false;
    bool prepared = Prepare(target, tx, unwritten, &refused);
    if (refused) {
        Finish(InstallOutcome::Refused);
        return 0;
    }
    platform::SleepFor(kPauseBeforeCommitMs);
    bool committed = prepared && Commit(target, tx, unwritten, &dataWritten);
    if (!committed) tx.RollBack();
    if (committed) SendInstallReport(target.slash, vendorKeyBefore); // never for a rolled-back install
    LogUnwrittenFiles(unwritten, dataWritten);
    // The pages start the client from the folder the files went to.
    CopyPath(installState.installDir, target.backslash);
    Finish(JudgeInstall(unwritten, committed));
    return 0;
}
