#include "engine/install_outcome.h"

#include "engine/install_log.h"

InstallOutcome JudgeInstall(const UnwrittenFiles& unwritten, bool uninstallDataWritten)
{
    return unwritten.empty() && uninstallDataWritten ? InstallOutcome::Complete : InstallOutcome::Incomplete;
}

int FailedInstallExitStatus(InstallOutcome outcome)
{
    return outcome == InstallOutcome::Refused ? kExitStatusFolderRefused : kExitStatusIncomplete;
}

std::string UnwrittenFileLine(const UnwrittenFile& file)
{
    return "write file error " + std::to_string(file.error) + " " + file.path;
}

void LogUnwrittenFiles(const UnwrittenFiles& unwritten)
{
    if (unwritten.empty()) return;
    InstallLog log = InstallLog::Append();
    for (const UnwrittenFile& file : unwritten) log.Line(UnwrittenFileLine(file).c_str());
}
