#include "tests/support/running_program.h"

#include <vector>

RunningProgram::RunningProgram(const std::string& exePath)
{
    std::string line = "\"" + exePath + "\"";
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(exePath.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return;
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    id_ = info.dwProcessId;
    // Generous: this waits for the program to be ready, it does not measure it.
    WaitForInputIdle(process_, 30000);
}

RunningProgram::~RunningProgram()
{
    if (!process_) return;
    if (!Ended()) {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, 30000);
    }
    CloseHandle(process_);
}

bool RunningProgram::Ended(DWORD timeoutMs, DWORD* exitCode) const
{
    if (!process_ || WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) return false;
    if (exitCode) GetExitCodeProcess(process_, exitCode);
    return true;
}
