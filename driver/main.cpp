// The setup program's entry point: the command line picks the silent install or the wizard.
#include "driver/run_mode.h"
#include "driver/silent_install.h"

#include <windows.h>

#include <cstdlib>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    const char* const* argv = __argv;
    RunMode mode = ChooseRunMode(__argc, argv);
    if (mode == RunMode::Wizard) return kExitStatusAfterRun; // the wizard is not part of this build yet
    return RunSilentInstall(mode, mode == RunMode::SilentWithFolder ? argv[3] : nullptr);
}
