/*
 * Wraps CreateProcessA in up to three tries, 500 ms apart, and prints each refusal together with
 * GetLastError.
 */
#include "tests/support/process_start.h"

#include <cstdio>
#include <vector>

namespace {
constexpr int kStartAttempts = 3;
constexpr DWORD kRetryPauseMs = 500;
} // namespace

bool StartProcess(const char* module, const std::string& commandLine, DWORD flags, const std::string& currentDir,
                  PROCESS_INFORMATION* info)
{
    for (int attempt = 1;; ++attempt) {
        // The command line is copied afresh on each try, because CreateProcessA takes a writable
        // buffer.
        std::vector<char> buffer(commandLine.begin(), commandLine.end());
        buffer.push_back('\0');
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        *info = {};
        if (CreateProcessA(module, buffer.data(), nullptr, nullptr, FALSE, flags, nullptr,
                           currentDir.empty() ? nullptr : currentDir.c_str(), &startup, info))
            return true;
        std::fprintf(stderr, "starting %s failed (attempt %d): error %lu\n", commandLine.c_str(), attempt,
                     GetLastError());
        // A start refused every time costs two pauses, about 1 s, before false is returned.
        if (attempt == kStartAttempts) return false;
        Sleep(kRetryPauseMs);
    }
}
