#include "platform/process.h"

#include <cstring>

namespace platform {

UniqueHandle StartInNewConsole(const char* commandLine)
{
    // CreateProcessA may write into the command line, so it gets its own copy.
    char buffer[32768];
    std::size_t length = std::strlen(commandLine);
    if (length >= sizeof buffer) return UniqueHandle();
    std::memcpy(buffer, commandLine, length + 1);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(nullptr, buffer, nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr, &startup,
                        &info))
        return UniqueHandle();
    CloseHandle(info.hThread);
    return UniqueHandle(info.hProcess);
}

bool WaitForProcess(HANDLE process, std::uint32_t timeoutMs)
{
    return WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
}

void SleepFor(std::uint32_t milliseconds) { Sleep(milliseconds); }

bool StartDetachedThread(DWORD(WINAPI* routine)(void*))
{
    UniqueHandle thread(CreateThread(nullptr, 0, routine, nullptr, 0, nullptr));
    return static_cast<bool>(thread);
}

bool TerminateProcessById(std::uint32_t processId, std::uint32_t exitCode)
{
    constexpr DWORD kAllAccessOfWindowsXp = 0x1F0FFF;
    UniqueHandle process(OpenProcess(kAllAccessOfWindowsXp, FALSE, processId));
    return process && TerminateProcess(process.Get(), exitCode) != FALSE;
}

} // namespace platform
