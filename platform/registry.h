// Registry access on ANSI key paths.
#pragma once

#include "platform/unique_owner.h"

#include <cstdint>

namespace platform {

// Opens root\path for reading; empty when it does not open.
UniqueRegistryKey OpenKeyForRead(HKEY root, const char* path);
// Reads a value's raw bytes into buffer; false when missing or larger than size.
bool ReadValue(HKEY key, const char* name, void* buffer, std::uint32_t size);

} // namespace platform
