/*
 * Registry helpers with ANSI key paths and UTF-16 values, returning key handles as
 * UniqueRegistryKey. The raw-value functions read, list and write a value as its name, type and
 * bytes, so a value can be saved and put back unchanged. The delete functions treat a missing key
 * or value as already done.
 */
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
    // bytes starts as the buffer's capacity, so a value that needs more fails the query rather
    // than being cut short.
    DWORD bytes = size;
    return RegQueryValueExA(key, name, nullptr, nullptr, static_cast<BYTE*>(buffer), &bytes) == ERROR_SUCCESS;
}

bool CreateKey(HKEY root, const char* path, UniqueRegistryKey* key, std::int32_t* status)
{
    HKEY created = nullptr;
    // RegCreateKeyA opens an existing key as well. status is stored before the check, so the
    // caller gets the code on failure and on success alike.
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

bool KeyExists(HKEY root, const char* path) { return static_cast<bool>(OpenKeyForRead(root, path)); }

bool ReadRawValue(HKEY root, const char* path, const wchar_t* name, RegistryValueImage* value)
{
    UniqueRegistryKey key = OpenKeyForRead(root, path);
    if (!key) return false;
    DWORD type = 0, size = 0;
    // The first query passes no buffer and only measures the value, leaving its byte count in
    // size.
    if (RegQueryValueExW(key.Get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    std::string data(size, '\0');
    if (RegQueryValueExW(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
        return false;
    // The second query reports the bytes it wrote, which can be fewer than measured if the value
    // changed between the two calls.
    data.resize(size);
    *value = RegistryValueImage{name, type, data};
    return true;
}

bool ListValues(HKEY root, const char* path, std::vector<RegistryValueImage>* values)
{
    values->clear();
    UniqueRegistryKey key = OpenKeyForRead(root, path);
    if (!key) return false;
    DWORD count = 0, longestName = 0, longestData = 0;
    if (RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName,
                         &longestData, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    for (DWORD i = 0; i < count; ++i) {
        // longestName counts UTF-16 units without the terminator, hence the extra unit. On return
        // nameUnits again leaves the terminator out, so the resize trims the name to its real
        // length.
        std::wstring name(longestName + 1, L'\0');
        std::string data(longestData, '\0');
        DWORD nameUnits = longestName + 1, size = longestData, type = 0;
        // Any failing enumeration ends the listing with false, keeping the values pushed so far.
        // This includes a value that has grown past the key's reported longest since the counts
        // were read.
        if (RegEnumValueW(key.Get(), i, name.data(), &nameUnits, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                          &size) != ERROR_SUCCESS)
            return false;
        name.resize(nameUnits);
        data.resize(size);
        values->push_back({name, type, data});
    }
    return true;
}

bool WriteRawValue(HKEY root, const char* path, const RegistryValueImage& value)
{
    UniqueRegistryKey key;
    std::int32_t status = 0;
    if (!CreateKey(root, path, &key, &status)) return false;
    return RegSetValueExW(key.Get(), value.name.c_str(), 0, value.type, reinterpret_cast<const BYTE*>(value.data.data()),
                          static_cast<DWORD>(value.data.size())) == ERROR_SUCCESS;
}

bool DeleteValue(HKEY root, const char* path, const wchar_t* name)
{
    HKEY key = nullptr;
    LSTATUS opened = RegOpenKeyExA(root, path, 0, KEY_SET_VALUE, &key);
    // A key that does not exist holds no such value, so it counts as success, as does a missing
    // value below.
    if (opened == ERROR_FILE_NOT_FOUND) return true;
    if (opened != ERROR_SUCCESS) return false;
    UniqueRegistryKey owner(key);
    LSTATUS result = RegDeleteValueW(key, name);
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool DeleteKeyIfEmpty(HKEY root, const char* path)
{
    UniqueRegistryKey key = OpenKeyForRead(root, path);
    if (!key) return true;
    DWORD keys = 0, values = 0;
    if (RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &keys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                         nullptr) != ERROR_SUCCESS ||
        keys != 0 || values != 0)
        return false;
    // The read handle is closed before the key is deleted, so this process holds no open handle to
    // it.
    key.Reset();
    return DeleteKey(root, path);
}

} // namespace platform
