#include "tests/support/setup_run.h"

#include <cstdio>
#include <vector>

namespace {
constexpr int kStartAttempts = 3;
}

std::string BuildDir()
{
    char dir[MAX_PATH] = {};
    GetEnvironmentVariableA("MOVANI_BUILD_DIR", dir, sizeof dir);
    return dir;
}

std::string SetupExe() { return BuildDir() + "\\setup.exe"; }

StartedSetup::StartedSetup(const std::string& arguments, const std::string& exePath, const std::string& currentDir,
                           Start start)
{
    std::string line = "\"" + exePath + "\"";
    if (!arguments.empty()) line += " " + arguments;
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    // Under a loaded bench Wine has been seen to refuse to start a process at all. The setup has
    // not run then, so trying again changes nothing a case checks; each refusal is printed.
    for (int attempt = 1;; ++attempt) {
        if (CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE,
                           start == Start::Suspended ? CREATE_SUSPENDED : 0, nullptr,
                           currentDir.empty() ? nullptr : currentDir.c_str(), &startup, &info))
            break;
        std::fprintf(stderr, "starting %s failed (attempt %d): error %lu\n", line.c_str(), attempt,
                     GetLastError());
        if (attempt == kStartAttempts) return;
        Sleep(500);
    }
    if (start == Start::Suspended)
        suspendedThread_ = info.hThread;
    else
        CloseHandle(info.hThread);
    process_ = info.hProcess;
}

bool StartedSetup::Resume()
{
    if (!suspendedThread_) return false;
    bool resumed = ResumeThread(suspendedThread_) != static_cast<DWORD>(-1);
    CloseHandle(suspendedThread_);
    suspendedThread_ = nullptr;
    return resumed;
}

StartedSetup::~StartedSetup()
{
    if (suspendedThread_) CloseHandle(suspendedThread_);
    if (!process_) return;
    Kill();
    CloseHandle(process_);
}

bool StartedSetup::Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

int StartedSetup::Wait(unsigned timeoutMs)
{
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
    return setup.Wait(timeoutMs);
}
