// Streams over bytes in memory.
#pragma once

#include "platform/unique_owner.h"

#include <objidl.h>

#include <cstdint>

namespace platform {

// A stream over a movable global copy of the bytes; the copy is freed with the stream.
ComPtr<IStream> CreateStreamOnCopy(const void* bytes, std::uint32_t size);

} // namespace platform
