#include "tests/support/running_program.h"

#include "tests/support/process_start.h"

// Owns one started program's process handle. It starts the program through StartProcess and waits
// for it to go idle. The destructor terminates the program if it still runs.
RunningProgram::RunningProgram(const std::string& exePath)
{
    PROCESS_INFORMATION info;
    // When every start is refused, process_ stays null: Started() is false, Ended() is false and
    // the destructor does nothing.
    if (!StartProcess(exePath.c_str(), "\"" + exePath + "\"", 0, "", &info)) return;
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    id_ = info.dwProcessId;
    // Generous: this waits for the program to be ready, it does not measure it.
    WaitForInputIdle(process_, 30000);
}

RunningProgram::~RunningProgram()
{
    if (!process_) return;
    // The default timeout of 0 only polls, so a program still running is terminated with exit code
    // 1 and then waited for.
    if (!Ended()) {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, 30000);
    }
    CloseHandle(process_);
}

bool RunningProgram::Ended(DWORD timeoutMs, DWORD* exitCode) const
{
    if (!process_ || WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) return false;
    // The exit code is read only once the wait has seen the process end.
    if (exitCode) GetExitCodeProcess(process_, exitCode);
    return true;
}
