#include "tests/support/setup_run.h"

#include <windows.h>

#include <vector>

std::string BuildDir()
{
    char dir[MAX_PATH] = {};
    GetEnvironmentVariableA("MOVANI_BUILD_DIR", dir, sizeof dir);
    return dir;
}

std::string SetupExe() { return BuildDir() + "\\setup.exe"; }

int RunSetup(const std::string& arguments, const std::string& currentDir, unsigned timeoutMs)
{
    std::string line = "\"";
    line += SetupExe();
    line += "\"";
    if (!arguments.empty()) line += " " + arguments;
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        currentDir.empty() ? nullptr : currentDir.c_str(), &startup, &info))
        return -2;
    CloseHandle(info.hThread);
    DWORD status = static_cast<DWORD>(-1);
    if (WaitForSingleObject(info.hProcess, timeoutMs) == WAIT_OBJECT_0) GetExitCodeProcess(info.hProcess, &status);
    CloseHandle(info.hProcess);
    return static_cast<int>(status);
}
