// Copying resources of the running program into files, reading their bytes from the program's
// own file rather than from its mapped image. A write straight from the mapped image has the
// system bring the resource's pages in while it copies, a fault at a time, and copying through
// those fresh mappings is slow and erratic under Wine and in virtual machines (bench/RESULTS.md
// has the figures). A read into a small buffer that stays in the processor's cache, then a write
// from it, keeps the payload's pages out of the process altogether.
#pragma once

#include "platform/resources.h"
#include "platform/unique_owner.h"

#include <cstdint>
#include <memory>

namespace platform {

// A section of an image as its header gives it: where it lies in memory and in the file.
struct ImageSection {
    std::uint32_t virtualAddress;
    std::uint32_t virtualSize;
    std::uint32_t rawOffset;
    std::uint32_t rawSize;
};

// The file offset of the image's bytes [rva, rva + size) in this section: false when they do
// not lie whole in its stored part (the rest of a section is zero-filled in memory), or when
// its stored bytes do not start on a 512-byte boundary (the loader would map them from another
// offset).
bool SectionFileOffset(const ImageSection& section, std::uint32_t rva, std::uint32_t size, std::uint64_t* offset);

// Bytes per read: small enough to stay in a processor's cache between the read and the write.
inline constexpr std::uint32_t kResourceChunkSize = 256 * 1024;

// Opens the program's own file once, for a run of resource writes; one buffer serves them all.
// It keeps its place in the file between reads, so it serves one thread.
class ResourceFileReader {
public:
    ResourceFileReader();

    // Writes the resource's bytes at the file's position: a resource of up to one chunk in one
    // write, a larger one chunk by chunk. When the program's file could not be opened, or the
    // bytes are not in it as they are, they are written from the mapped image in one write.
    // False when a read or a write falls short.
    bool WriteTo(const ResourceBytes& bytes, HANDLE file);
    // True when WriteTo reads the resource's bytes from the program's file.
    bool ReadsFromProgramFile(const ResourceBytes& bytes) const;

private:
    UniqueHandle program_;
    std::unique_ptr<std::byte[]> buffer_;
};

} // namespace platform
