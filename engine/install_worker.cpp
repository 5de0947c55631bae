#include "engine/install_worker.h"

#include "engine/folder_rules.h"
#include "engine/install_state.h"
#include "engine/payload.h"
#include "engine/previous_install.h"
#include "engine/registration.h"
#include "engine/shortcuts.h"
#include "engine/uninstall_data.h"
#include "engine/usage_reports.h"
#include "platform/process.h"

namespace {
constexpr std::uint32_t kPauseBeforeExtractionMs = 1000;
}

// The earlier data file is read before the cleanup deletes it; everything after the extraction
// sees the folder with backslashes and no trailing one. No step stops the ones after it.
DWORD WINAPI InstallWorker(void*)
{
    RemovePreviousDesktopShortcuts();
    char backslashCopy[kPathBufferSize] = {};
    ToSlashForm(backslashCopy);
    RemovePreviousUninstallEntry(backslashCopy);
    DeleteCleanupList(installState.installDir);
    platform::SleepFor(kPauseBeforeExtractionMs);
    ExtractPayload(installState.installDir);
    SendInstallReport(installState.installDir);
    ToBackslashForm();
    WriteUninstallData(installState.installDir);
    if (installState.createShortcuts) CreateDesktopShortcuts();
    CreateStartMenuGroup();
    RegisterClient();
    installState.installDone.store(true, std::memory_order_release);
    return 0;
}
