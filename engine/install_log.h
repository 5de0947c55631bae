// The install log: a text file that the uninstall-data step starts afresh on every install and
// every registry write then appends to. Lines end in CR LF and hold ANSI bytes, with no
// byte-order mark; each line is flushed as it is written, and other programs may read the
// file meanwhile. A log that cannot be opened loses its lines and stops nothing.
#pragma once

#include "platform/text_log_file.h"

#include <cstdint>

// A fixed path, wherever Windows itself is installed.
inline constexpr char kInstallLogPath[] = "C:\\Windows\\install.log";

class InstallLog {
public:
    // Empties the log (the first write of an install).
    static InstallLog StartFresh();
    // Opens the log to add lines at its end.
    static InstallLog Append();

    void Line(const char* head, const char* tail = "");
    // head followed by a decimal number without leading zeros.
    void SignedNumber(const char* head, std::int64_t value);
    void UnsignedNumber(const char* head, std::uint64_t value);

private:
    explicit InstallLog(platform::TextLogFile::Mode mode);
    platform::TextLogFile file_;
};
