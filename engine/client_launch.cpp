/*
 * Starts the installed client and the icon-animation program from installState.installDir.
 * BuildIconAnimationCommand appends the quoted program path, the switch and the shortcut name into
 * a zeroed local buffer. It copies the result out only when every part fits. RunIconAnimation
 * picks the 64-bit program under WOW64, starts the command and waits a bounded time for it.
 */
#include "engine/client_launch.h"

#include "engine/edition.h"
#include "engine/file_helpers.h"
#include "engine/path_text.h"
#include "engine/program_start.h"
#include "platform/path_chars.h"
#include "platform/process.h"

#include <cstring>

namespace {
const char kIconAnimationSwitch[] = " -install_icon_animation ";
}

const char* ChooseIconAnimationProgram(bool wow64) { return wow64 ? "RIRodud64.exe" : "RIRodud.exe"; }

bool BuildIconAnimationCommand(char (&out)[kIconAnimationCommandSize], const char* folder, bool wow64)
{
    const char* parts[] = {"\"", folder, "\\", ChooseIconAnimationProgram(wow64), "\"", kIconAnimationSwitch,
                           EditionConstants::shortcutName};
    char command[kIconAnimationCommandSize] = {};
    std::size_t length = 0;
    for (const char* part : parts) {
        std::size_t n = std::strlen(part);
        // The ">=" keeps a byte for the NUL the zeroed buffer already holds. With 300 characters
        // written, a 9-character part reaches 309 and fits, while a 10-character part would reach
        // 310 and is refused.
        if (length + n >= sizeof command) return false;
        std::memcpy(command + length, part, n);
        length += n;
    }
    std::memcpy(out, command, sizeof command);
    return true;
}

bool LaunchClient(const char* fileName)
{
    const char* folder = installState.installDir;
    // This adds a backslash only when the folder lacks one, so both "C:\Movani" and "C:\Movani\"
    // give "C:\Movani\" followed by fileName.
    const char* separator = platform::EndsWithSeparator(folder, "\\") ? "" : "\\";
    char program[kPathBufferSize];
    if (!JoinPath(program, folder, separator, fileName)) return false;
    return StartProgramRetrying(program);
}

void RunIconAnimation()
{
    char command[kIconAnimationCommandSize];
    if (!BuildIconAnimationCommand(command, installState.installDir, platform::IsWow64())) return;
    UniqueHandle process = StartInNewConsoleRetrying(command);
    // An empty handle means the start failed, so there is nothing to wait on.
    if (process) platform::WaitForProcess(process.Get(), kProgramWaitMs);
}
