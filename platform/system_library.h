// Loading a library of the system's at run time, for what only some runs need.
#pragma once

#include <windows.h>

namespace platform {

// The library of that name from the system folder (a side-by-side version the program's
// manifest names comes first, as it would for an import), never from the program's own folder,
// which for a downloaded setup is where anyone may have put a file of that name. Systems that
// do not know the search flag search as the loader would for an import. Null when it cannot be
// loaded. It stays loaded until the process ends.
HMODULE LoadSystemLibrary(const wchar_t* name);

// The function name of library as a pointer of type Function; false (and null) when it lacks one.
template <class Function>
bool ResolveFunction(HMODULE library, const char* name, Function* function)
{
    *function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return *function != nullptr;
}

} // namespace platform
