// Environment variables.
#pragma once

#include <cstdint>

namespace platform {

// Length of the value copied into buffer; 0 when the variable is missing or empty, and size or
// more (the size it needs) when it does not fit.
std::uint32_t ReadEnvironmentVariable(const char* name, char* buffer, std::uint32_t size);

} // namespace platform
