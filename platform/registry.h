// Registry access: ANSI key paths, UTF-16 string values.
#pragma once

#include "platform/unique_owner.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Opens root\path for reading; empty when it does not open.
UniqueRegistryKey OpenKeyForRead(HKEY root, const char* path);
// Reads a value's raw bytes into buffer; false when missing or larger than size.
bool ReadValue(HKEY key, const char* name, void* buffer, std::uint32_t size);

// Creates root\path, or opens it when it exists. On failure *status is the registry's code:
// the registry functions report it as their result and leave the last-error code alone.
bool CreateKey(HKEY root, const char* path, UniqueRegistryKey* key, std::int32_t* status);
// Stores a REG_SZ value of exactly sizeBytes bytes of data (a null key fails); the registry's
// status code, 0 on success.
std::int32_t SetStringValue(HKEY key, const wchar_t* name, const wchar_t* data, std::uint32_t sizeBytes);
// Deletes root\path, a key that may hold values but no subkeys.
bool DeleteKey(HKEY root, const char* path);

// A value as the registry holds it: its name, type and raw bytes.
struct RegistryValueImage {
    std::wstring name;
    std::uint32_t type = 0;
    std::string data;
};

bool KeyExists(HKEY root, const char* path);
// value := root\path's value name; false when the key or value is missing or cannot be read.
bool ReadRawValue(HKEY root, const char* path, const wchar_t* name, RegistryValueImage* value);
// values := every value of root\path; false when the key cannot be read.
bool ListValues(HKEY root, const char* path, std::vector<RegistryValueImage>* values);
// Stores the value as it is given, making the key when it is missing.
bool WriteRawValue(HKEY root, const char* path, const RegistryValueImage& value);
// True when the value is gone (or never was).
bool DeleteValue(HKEY root, const char* path, const wchar_t* name);
// Deletes root\path only when it holds no value and no key.
bool DeleteKeyIfEmpty(HKEY root, const char* path);

} // namespace platform
