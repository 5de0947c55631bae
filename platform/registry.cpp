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

bool CreateKey(HKEY root, const char* path, UniqueRegistryKey* key, std::int32_t* status)
{
    HKEY created = nullptr;
    LSTATUS result = RegCreateKeyA(root, path, &created);
    *status = static_cast<std::int32_t>(result);
    if (result != ERROR_SUCCESS) return false;
    key->Reset(created);
    return true;
}

std::int32_t SetStringValue(HKEY key, const wchar_t* name, const wchar_t* data, std::uint32_t sizeBytes)
{
    return static_cast<std::int32_t>(
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeBytes));
}

bool DeleteKey(HKEY root, const char* path) { return RegDeleteKeyA(root, path) == ERROR_SUCCESS; }

} // namespace platform
