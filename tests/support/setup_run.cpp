/*
 * Starts the build tree's setup.exe. StartedSetup owns the process handle and, for a suspended
 * start, the first thread's handle. Resume, Wait, Running and Kill all act on those handles. The
 * destructor kills a setup that still runs. RunSetup is a start, then a wait, with the result kept
 * in one int: the exit status, -1 for a timeout, -2 for no start.
 */
#include "tests/support/setup_run.h"

#include "tests/support/process_start.h"

std::string BuildDir()
{
    char dir[MAX_PATH] = {};
    // An unset variable, or one longer than MAX_PATH, leaves the zeroed buffer empty.
    GetEnvironmentVariableA("MOVANI_BUILD_DIR", dir, sizeof dir);
    return dir;
}

std::string SetupExe() { return BuildDir() + "\\setup.exe"; }

StartedSetup::StartedSetup(const std::string& arguments, const std::string& exePath, const std::string& currentDir,
                           Start start)
{
    // The path is quoted so that spaces in it do not split the command line.
    std::string line = "\"" + exePath + "\"";
    if (!arguments.empty()) line += " " + arguments;
    PROCESS_INFORMATION info;
    // With no module name, CreateProcessA takes the program from the start of the command line.
    if (!StartProcess(nullptr, line, start == Start::Suspended ? CREATE_SUSPENDED : 0, currentDir, &info)) return;
    if (start == Start::Suspended)
        suspendedThread_ = info.hThread;
    else
        CloseHandle(info.hThread);
    process_ = info.hProcess;
}

bool StartedSetup::Resume()
{
    if (!suspendedThread_) return false;
    // ResumeThread returns the previous suspend count, or (DWORD)-1 when it fails.
    bool resumed = ResumeThread(suspendedThread_) != static_cast<DWORD>(-1);
    CloseHandle(suspendedThread_);
    // The handle is dropped whether or not the resume worked, so a second Resume returns false.
    suspendedThread_ = nullptr;
    return resumed;
}

StartedSetup::~StartedSetup()
{
    if (suspendedThread_) CloseHandle(suspendedThread_);
    if (!process_) return;
    // Kill ends the setup only if it still runs.
    Kill();
    CloseHandle(process_);
}

bool StartedSetup::Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

int StartedSetup::Wait(unsigned timeoutMs)
{
    // Also -1 when the setup never started.
    if (!process_ || WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) return -1;
    DWORD status = static_cast<DWORD>(-1);
    GetExitCodeProcess(process_, &status);
    return static_cast<int>(status);
}

void StartedSetup::Kill()
{
    if (!Running()) return;
    TerminateProcess(process_, 1);
    WaitForSingleObject(process_, 30000);
}

int RunSetup(const std::string& arguments, const std::string& currentDir, unsigned timeoutMs)
{
    StartedSetup setup(arguments, SetupExe(), currentDir);
    if (!setup.Started()) return -2;
    // Returning destroys setup, and its destructor kills a setup that outran timeoutMs.
    return setup.Wait(timeoutMs);
}
