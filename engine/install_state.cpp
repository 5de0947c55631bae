#include "engine/install_state.h"

#include "engine/edition.h"

#include <cstring>

static_assert(sizeof(EditionConstants::initialInstallDir) <= kPathBufferSize);

InstallState installState = {MOVANI_EDITION_INITIAL_INSTALL_DIR, true, true, true, false, false, InstallOutcome::Refused, false};

void ResetInstallState()
{
    std::memset(installState.installDir, 0, sizeof installState.installDir);
    std::memcpy(installState.installDir, EditionConstants::initialInstallDir,
                sizeof EditionConstants::initialInstallDir);
    installState.createShortcuts = true;
    installState.hideShortcutOption = true;
    installState.autoRun = true;
    installState.hideAutoRunOption = false;
    installState.installDone.store(false, std::memory_order_release);
    installState.outcome = InstallOutcome::Refused;
    installState.installStarted.store(false, std::memory_order_release);
}

bool ClaimInstall() { return !installState.installStarted.exchange(true, std::memory_order_acq_rel); }
