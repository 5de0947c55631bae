// Registry access: ANSI key paths, UTF-16 string values.
#pragma once

#include "platform/unique_owner.h"

#include <cstdint>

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

} // namespace platform
