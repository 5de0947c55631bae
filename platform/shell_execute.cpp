/*
 * ShellExecuteA reports success with a result above 32; 32 or less is an error code.
 */
#include "platform/shell_execute.h"

#include <windows.h>
#include <shellapi.h>

namespace platform {

bool RunShellVerb(const char* verb, const char* file, int showCommand)
{
    HINSTANCE result = ShellExecuteA(nullptr, verb, file, nullptr, nullptr, showCommand);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

} // namespace platform
