#include "engine/install_worker.h"

#include "engine/folder_rules.h"
#include "engine/install_state.h"
#include "engine/payload.h"
#include "engine/usage_reports.h"
#include "platform/process.h"

namespace {
constexpr std::uint32_t kPauseBeforeExtractionMs = 1000;
}

DWORD WINAPI InstallWorker(void*)
{
    char backslashCopy[kPathBufferSize] = {};
    ToSlashForm(backslashCopy);
    DeleteCleanupList(installState.installDir);
    platform::SleepFor(kPauseBeforeExtractionMs);
    ExtractPayload(installState.installDir);
    SendInstallReport(installState.installDir);
    ToBackslashForm();
    installState.installDone.store(true, std::memory_order_release);
    return 0;
}
