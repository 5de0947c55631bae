#include "platform/single_instance.h"

#include "platform/unique_owner.h"

#include <windows.h>

namespace platform {

bool AnotherInstanceHolds(const char* mutexName)
{
    UniqueHandle mutex(CreateMutexA(nullptr, FALSE, mutexName));
    if (!mutex) return false;
    if (GetLastError() == ERROR_ALREADY_EXISTS) return true;
    mutex.Release(); // held until the process ends: that is the guard
    return false;
}

} // namespace platform
