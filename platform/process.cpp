/*
 * Thin wrappers over the Win32 process, thread and timing calls: starting programs in a console of
 * their own, waiting on or ending a process by id, the WOW64 check, and ending this process. A
 * handle the caller keeps comes back as a UniqueHandle, and every other handle is closed before
 * the function returns.
 */
#include "platform/process.h"

#include <cstdlib>

#include <cstring>

namespace platform {

UniqueHandle StartInNewConsole(const char* commandLine)
{
    // CreateProcessA may write into the command line, so it gets its own copy.
    char buffer[32768];
    std::size_t length = std::strlen(commandLine);
    // The copy needs length + 1 bytes for the terminator, so a command of 32767 characters is the
    // longest that fits. A longer one returns an empty handle without trying to start.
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
    // Only the process handle goes to the caller, so the primary thread's handle is closed here.
    CloseHandle(info.hThread);
    return UniqueHandle(info.hProcess);
}

bool StartProgram(const char* programPath)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(programPath, nullptr, nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr, &startup,
                        &info))
        return false;
    CloseHandle(info.hThread);
    // Both handles are closed, so the caller learns only whether the program started.
    CloseHandle(info.hProcess);
    return true;
}

bool IsWow64()
{
    using IsWow64ProcessFunction = BOOL(WINAPI*)(HANDLE, PBOOL);
    HMODULE kernel = GetModuleHandleA("kernel32");
    if (!kernel) return false;
    // Looked up at run time: the first 32-bit systems the setup runs on do not export it.
    auto isWow64Process =
        reinterpret_cast<IsWow64ProcessFunction>(reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")));
    BOOL wow64 = FALSE;
    // This gives false on every path that cannot prove WOW64: no kernel32 handle, no export, a
    // failing call, or a call that reports FALSE.
    return isWow64Process && isWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

bool WaitForProcess(HANDLE process, std::uint32_t timeoutMs)
{
    // A timeout and a failed wait, for one an invalid handle, both give false.
    return WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
}

UniqueHandle OpenProcessToWait(std::uint32_t processId)
{
    return UniqueHandle(OpenProcess(SYNCHRONIZE, FALSE, processId));
}

void SleepFor(std::uint32_t milliseconds) { Sleep(milliseconds); }

std::uint32_t TickCount() { return GetTickCount(); }

bool StartDetachedThread(DWORD(WINAPI* routine)(void*))
{
    UniqueHandle thread(CreateThread(nullptr, 0, routine, nullptr, 0, nullptr));
    // Only whether CreateThread made a thread is returned, and the thread runs on whatever becomes
    // of its handle.
    return static_cast<bool>(thread);
}

bool TerminateProcessById(std::uint32_t processId, std::uint32_t exitCode)
{
    constexpr DWORD kAllAccessOfWindowsXp = 0x1F0FFF;
    UniqueHandle process(OpenProcess(kAllAccessOfWindowsXp, FALSE, processId));
    return process && TerminateProcess(process.Get(), exitCode) != FALSE;
}

void EndProcess(std::uint32_t exitCode) { std::exit(static_cast<int>(exitCode)); }

} // namespace platform
