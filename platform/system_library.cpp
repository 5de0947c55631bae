/*
 * Loads a library from the system folder; only ERROR_INVALID_PARAMETER, the refused search flag,
 * retries with the ordinary search.
 */
#include "platform/system_library.h"

namespace platform {

HMODULE LoadSystemLibrary(const wchar_t* name)
{
    HMODULE library = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!library && GetLastError() == ERROR_INVALID_PARAMETER) library = LoadLibraryW(name);
    return library;
}

} // namespace platform
