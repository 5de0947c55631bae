#include "platform/registry.h"

namespace platform {

UniqueRegistryKey OpenKeyForRead(HKEY root, const char* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return UniqueRegistryKey();
    return UniqueRegistryKey(key);
}

bool ReadValue(HKEY key, const char* name, void* buffer, std::uint32_t size)
{
    DWORD bytes = size;
    return RegQueryValueExA(key, name, nullptr, nullptr, static_cast<BYTE*>(buffer), &bytes) == ERROR_SUCCESS;
}

} // namespace platform
