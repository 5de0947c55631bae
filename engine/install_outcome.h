// Whether an install is complete, and the record of the files it could not write.
#pragma once

#include "engine/install_state.h"

#include <cstdint>
#include <string>
#include <vector>

// The process's exit status after an install that is not complete, in either mode. A folder
// that is refused changes nothing.
inline constexpr int kExitStatusFolderRefused = 2;
// The install ran, but some file of the client or its uninstall data could not be written.
inline constexpr int kExitStatusIncomplete = 3;
int FailedInstallExitStatus(InstallOutcome outcome);

struct UnwrittenFile {
    std::string path;
    std::int32_t error; // the last-error code of the step that failed
};
using UnwrittenFiles = std::vector<UnwrittenFile>;

// Complete only when the install committed (every client file, the uninstall data and the
// registration in place) and no client file was left unwritten.
InstallOutcome JudgeInstall(const UnwrittenFiles& unwritten, bool committed);

// The install log's line for a payload file that could not be written: "write file error ",
// the error code, a space and the file's path with backslashes.
std::string UnwrittenFileLine(const UnwrittenFile& file);
// Appends one such line per file to the install log; a complete install adds nothing. An
// install that failed before the uninstall-data step started this run's log (logStarted
// false) starts it here, so that the log never ends with an earlier run's lines.
void LogUnwrittenFiles(const UnwrittenFiles& unwritten, bool logStarted = true);
