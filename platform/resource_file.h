// Reading resources of the running program, into files or a digest, from the program's own file
// (the one handle of platform/program_file.h) rather than from its mapped image. A write straight from the mapped image has the
// system bring the resource's pages in while it copies, a fault at a time, and copying through
// those fresh mappings is slow and erratic under Wine and in virtual machines (bench/RESULTS.md
// has the figures). A read into a small buffer that stays in the processor's cache, then a write
// from it, keeps the payload's pages out of the process altogether.
#pragma once

#include "platform/resources.h"
#include "platform/unique_owner.h"

#include <cstdint>
#include <functional>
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

// Takes the bytes of a resource piece by piece, in order; false stops the reading.
using ResourceChunkSink = std::function<bool(const void* data, std::uint32_t size)>;

// Reads resources through the program's one open file, with one buffer for a run of reads on
// one thread.
class ResourceFileReader {
public:
    ResourceFileReader();

    // Gives the resource's bytes to sink: a resource of up to one chunk in one piece, a larger
    // one chunk by chunk. When the program's file is not open, or the bytes are not in it as
    // they are, sink takes them from the mapped image in one piece. False when a read falls
    // short or sink says stop.
    bool Read(const ResourceBytes& bytes, const ResourceChunkSink& sink);
    // Writes the resource's bytes at the file's position, as Read gives them. False when a read
    // or a write falls short.
    bool WriteTo(const ResourceBytes& bytes, HANDLE file);
    // True when Read takes the resource's bytes from the program's file.
    bool ReadsFromProgramFile(const ResourceBytes& bytes) const;

private:
    std::unique_ptr<std::byte[]> buffer_;
};

} // namespace platform
