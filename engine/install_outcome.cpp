/*
 * Turns an install's result into its outcome and exit status, and writes the files it could not
 * write into the install log. It starts the log itself only when this run has not yet done so.
 */
#include "engine/install_outcome.h"

#include "engine/install_log.h"
#include "platform/path_chars.h"

InstallOutcome JudgeInstall(const UnwrittenFiles& unwritten, bool committed)
{
    // && binds before ?:, so both must hold: a committed run with one unwritten file is
    // Incomplete.
    return unwritten.empty() && committed ? InstallOutcome::Complete : InstallOutcome::Incomplete;
}

int FailedInstallExitStatus(InstallOutcome outcome)
{
    // Any other outcome, Complete included, gives the incomplete status, 3.
    return outcome == InstallOutcome::Refused ? kExitStatusFolderRefused : kExitStatusIncomplete;
}

std::string UnwrittenFileLine(const UnwrittenFile& file)
{
    // The path as the log gives every other path: with backslashes.
    std::string path = file.path;
    platform::ReplaceSeparators(path, '/', '\\');
    return "write file error " + std::to_string(file.error) + " " + path;
}

void LogUnwrittenFiles(const UnwrittenFiles& unwritten, bool logStarted)
{
    if (unwritten.empty()) return;
    InstallLog log = logStarted ? InstallLog::Append() : InstallLog::StartFresh();
    for (const UnwrittenFile& file : unwritten) log.Line(UnwrittenFileLine(file).c_str());
}
