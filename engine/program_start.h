// Starting a program the setup has just written (the client, the icon-animation program). Its first
// start can be refused for a moment (an on-access virus scanner still reading the new file, a loaded
// system), so a refused start is tried again a few times, over about two seconds, before it is given up.
#pragma once

#include "platform/process.h"
#include "platform/text_conversion.h"
#include "platform/unique_owner.h"

#include <cstdint>

inline constexpr int kStartTries = 5;
inline constexpr std::uint32_t kStartRetryPauseMs = 500;

// True when a start that failed with this last-error code may succeed a moment later: any failure
// but a program (or its folder) that is not there.
bool StartMayBeRetried(std::int32_t error);

// Tries start() until it returns true, at most kStartTries times with pause(kStartRetryPauseMs)
// between tries, as long as the failure StartMayBeRetried. True when a try succeeded.
template <typename Start, typename Pause = void (*)(std::uint32_t)>
bool StartRetrying(Start start, Pause pause = platform::SleepFor)
{
    for (int tried = 1;; ++tried) {
        if (start()) return true;
        if (tried == kStartTries || !StartMayBeRetried(platform::LastErrorCode())) return false;
        pause(kStartRetryPauseMs);
    }
}

// platform::StartProgram (no arguments, not waited for), tried as above.
bool StartProgramRetrying(const char* programPath);
// platform::StartInNewConsole, tried as above; empty when every try failed.
UniqueHandle StartInNewConsoleRetrying(const char* commandLine);
