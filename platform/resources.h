// Resources of the running program's own module.
#pragma once

#include <cstdint>

namespace platform {

struct ResourceBytes {
    const void* data = nullptr;
    std::uint32_t size = 0;
};

// Finds resource (id, type) and maps it; the bytes stay valid for the life of the process.
bool FindOwnResource(std::uint16_t id, const char* type, ResourceBytes* bytes);

} // namespace platform
