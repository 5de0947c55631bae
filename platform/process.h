// Programs and threads.
#pragma once

#include "platform/unique_owner.h"

#include <cstdint>

namespace platform {

// Starts a command line in a new console with the caller's environment and current folder,
// shown normally. Empty handle when the program cannot be started.
UniqueHandle StartInNewConsole(const char* commandLine);
// Starts the program at programPath (no arguments) in a new console with the caller's
// environment and current folder, shown normally, and does not wait; false when it cannot start.
bool StartProgram(const char* programPath);
// True when the process ended within timeoutMs.
bool WaitForProcess(HANDLE process, std::uint32_t timeoutMs);
void SleepFor(std::uint32_t milliseconds);
// True when this is a 32-bit process on 64-bit Windows. Systems whose kernel32 lacks
// IsWow64Process predate 64-bit Windows and count as 32-bit.
bool IsWow64();
// Starts routine on a new detached thread; false when the thread cannot be made.
bool StartDetachedThread(DWORD(WINAPI* routine)(void*));
// Opens the process with all access as Windows XP counts it (0x1F0FFF, which later systems
// accept too) and ends it with exitCode; does not wait for the end.
bool TerminateProcessById(std::uint32_t processId, std::uint32_t exitCode);
// Ends this process with exitCode through the run time's normal exit (static objects are
// destroyed, streams flushed); does not return.
[[noreturn]] void EndProcess(std::uint32_t exitCode);

} // namespace platform
