/*
 * Looks up a resource in the executable's own module (the null module) and gives its locked
 * address and size. It returns false when finding, loading or locking fails.
 */
#include "platform/resources.h"

#include <windows.h>

namespace platform {

bool FindOwnResource(std::uint16_t id, const char* type, ResourceBytes* bytes)
{
    HRSRC info = FindResourceA(nullptr, MAKEINTRESOURCEA(id), type);
    if (!info) return false;
    HGLOBAL loaded = LoadResource(nullptr, info);
    if (!loaded) return false;
    bytes->data = LockResource(loaded);
    bytes->size = SizeofResource(nullptr, info);
    return bytes->data != nullptr;
}

} // namespace platform
