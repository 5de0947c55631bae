/*
 * Copies bytes into a movable, zero-filled global block and wraps that block in an IStream, which
 * stream decoders can then read.
 */
#include "platform/memory_stream.h"

#include <cstring>

namespace platform {

ComPtr<IStream> CreateStreamOnCopy(const void* bytes, std::uint32_t size)
{
    UniqueGlobalMemory block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size));
    if (!block) return ComPtr<IStream>();
    void* copy = GlobalLock(block.Get());
    // Early returns leave the block with UniqueGlobalMemory, which frees it.
    if (!copy) return ComPtr<IStream>();
    std::memcpy(copy, bytes, size);
    GlobalUnlock(block.Get());

    IStream* stream = nullptr;
    // TRUE makes the stream the owner of the block.
    if (FAILED(CreateStreamOnHGlobal(block.Get(), TRUE, &stream))) return ComPtr<IStream>();
    block.Release(); // the stream frees the block when it is released
    return ComPtr<IStream>(stream);
}

} // namespace platform
