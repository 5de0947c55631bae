/*
 * Wraps a text log file at the fixed install log path. The two factories choose whether it is
 * emptied or appended to, and each write becomes one line made of a head and a tail.
 */
#include "engine/install_log.h"

#include <cstdio>

InstallLog::InstallLog(platform::TextLogFile::Mode mode) : file_(kInstallLogPath, mode) {}

InstallLog InstallLog::StartFresh() { return InstallLog(platform::TextLogFile::Mode::Empty); }

InstallLog InstallLog::Append() { return InstallLog(platform::TextLogFile::Mode::Append); }

void InstallLog::Line(const char* head, const char* tail) { file_.WriteLine(head, tail); }

void InstallLog::SignedNumber(const char* head, std::int64_t value)
{
    // 24 bytes hold any 64-bit value: at most 20 digits, a sign and the NUL.
    char digits[24];
    std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
    file_.WriteLine(head, digits);
}

void InstallLog::UnsignedNumber(const char* head, std::uint64_t value)
{
    char digits[24];
    std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(value));
    file_.WriteLine(head, digits);
}
