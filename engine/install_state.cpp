#include "engine/install_state.h"

#include "engine/edition.h"

#include <cstring>

InstallState installState = {{}, true, true, true, false, false, InstallOutcome::Refused, false};

namespace {
// The edition's folder is constant data of another source, there before any code runs: the
// record starts with it before main.
const bool kInitialFolderSet = [] {
    std::strcpy(installState.installDir, EditionConstants::initialInstallDir);
    return true;
}();
} // namespace

void ResetInstallState()
{
    std::memset(installState.installDir, 0, sizeof installState.installDir);
    std::strcpy(installState.installDir, EditionConstants::initialInstallDir);
    installState.createShortcuts = true;
    installState.hideShortcutOption = true;
    installState.autoRun = true;
    installState.hideAutoRunOption = false;
    installState.installDone.store(false, std::memory_order_release);
    installState.outcome = InstallOutcome::Refused;
    installState.installStarted.store(false, std::memory_order_release);
}

bool ClaimInstall() { return !installState.installStarted.exchange(true, std::memory_order_acq_rel); }
