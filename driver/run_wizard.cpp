/*
 * Runs the wizard. RunWizard sets up COM, the window thread and the app module around RunPages,
 * and Term runs whichever way RunPages returns. RunPages first checks the payload, then resolves
 * the default folder, turns away a second instance and sends the start report. Only then does it
 * create the welcome page and run the message loop the page lives in.
 */
#include "driver/run_wizard.h"

#include "driver/run_mode.h"
#include "engine/folder_rules.h"
#include "engine/payload_integrity.h"
#include "engine/usage_reports.h"
#include "platform/app_module.h"
#include "platform/message_loop.h"
#include "platform/single_instance.h"
#include "platform/ui_thread.h"
#include "platform/unique_owner.h"
#include "platform/window_placement.h"
#include "wizard/first_main_dlg.h"
#include "wizard/page_dialogs.h"

#include <memory>

namespace {

int RunPages(int showCommand)
{
    // Before anything is sent, deleted or created, and instead of the welcome page.
    if (!PayloadIsIntact()) {
        TellUser(kDamagedCopyText);
        return kExitStatusDamagedCopy;
    }
    ResolveDefaultInstallDir();
    // The mutex check comes after the damage check, so a damaged copy reports itself even while
    // another wizard runs.
    if (platform::AnotherInstanceHolds(kWizardMutexName)) {
        TellUser(kAlreadyRunningText);
        return 0;
    }
    SendStartReport();

    CMessageLoop loop;
    // The module holds a pointer to this stack loop, so every return path below removes it before
    // the loop goes out of scope.
    AppModule().AddMessageLoop(&loop);
    auto page = std::make_unique<FirstMainDlg>();
    if (!page->Create(nullptr, 0)) {
        AppModule().RemoveMessageLoop();
        return 0;
    }
    platform::ShowWindowAs(page->Handle(), showCommand);
    int result = loop.Run();
    AppModule().RemoveMessageLoop();
    // The page object is destroyed here, after the loop has ended and before RunWizard's Term.
    page.reset();
    return result;
}

} // namespace

int RunWizard(HINSTANCE instance, int showCommand)
{
    ComInitialization com;
    platform::PrepareWindowsThread();
    AppModule().Init(instance);
    int result = RunPages(showCommand);
    AppModule().Term();
    return result;
}
