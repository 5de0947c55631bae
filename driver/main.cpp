// The setup program's entry point: the command line picks the silent install or the wizard.
#include "driver/run_mode.h"
#include "driver/run_wizard.h"
#include "driver/silent_install.h"
#include "platform/program_file.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    // Before anything else: the damage check and the extraction read the payload through this
    // one handle, which keeps the file under the program's name the one that was started.
    // Should it fail (someone holds the file with write or delete access), both read the
    // loader's mapped image instead.
    platform::OpenProgramFile();
    const char* const* argv = __argv;
    RunMode mode = ChooseRunMode(__argc, argv);
    if (mode == RunMode::Wizard) {
        // The pages end the process themselves (status 0); reaching here means the wizard did
        // not run: a damaged copy, a second instance, or no welcome page.
        if (RunWizard(instance, showCommand) == kExitStatusDamagedCopy) return kExitStatusDamagedCopy;
        return kExitStatusAfterRun;
    }
    return RunSilentInstall(mode, mode == RunMode::SilentWithFolder ? argv[3] : nullptr);
}
