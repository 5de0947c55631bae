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
// Opens the process with the one right that waiting for its end needs (SYNCHRONIZE). While the
// handle is held, the id stays with that process, even after it ended. Empty when it cannot be opened.
UniqueHandle OpenProcessToWait(std::uint32_t processId);
void SleepFor(std::uint32_t milliseconds);
// Milliseconds since the system started; wraps after 49.7 days, so only differences count.
std::uint32_t TickCount();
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
