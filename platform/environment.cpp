/*
 * Passes the lookup straight to GetEnvironmentVariableA and keeps its return convention.
 */
#include "platform/environment.h"

#include <windows.h>

namespace platform {

std::uint32_t ReadEnvironmentVariable(const char* name, char* buffer, std::uint32_t size)
{
    return GetEnvironmentVariableA(name, buffer, size);
}

} // namespace platform
