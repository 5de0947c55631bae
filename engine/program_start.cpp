/*
 * Wraps the platform's starts in StartRetrying. The console start keeps the handle of the last
 * try, which stays empty when no try succeeded.
 */
#include "engine/program_start.h"

bool StartMayBeRetried(std::int32_t error)
{
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

bool StartProgramRetrying(const char* programPath)
{
    return StartRetrying([&] { return platform::StartProgram(programPath); });
}

UniqueHandle StartInNewConsoleRetrying(const char* commandLine)
{
    UniqueHandle process;
    StartRetrying([&] {
        process = platform::StartInNewConsole(commandLine);
        return static_cast<bool>(process);
    });
    return process;
}
