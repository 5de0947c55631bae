/*
 * Finds where a resource of the running image lies in the program's own file and reads it from
 * there, chunk by chunk, into a sink. When the file or the offset cannot be had, the sink gets the
 * mapped bytes instead. ProgramFileOffset turns the resource's address into an RVA and tries
 * SectionFileOffset on each section in turn, and Read and WriteTo share the one buffer made at
 * construction.
 */
#include "platform/resource_file.h"

#include "platform/file_system.h"
#include "platform/program_file.h"

#include <windows.h>

#include <new>

namespace platform {

namespace {

// Where the resource's bytes lie in the program's file, from the section table of the loaded image.
bool ProgramFileOffset(const ResourceBytes& bytes, std::uint64_t* offset)
{
    const auto* base = reinterpret_cast<const std::byte*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* header = IMAGE_FIRST_SECTION(nt);
    auto at = reinterpret_cast<std::uintptr_t>(bytes.data), start = reinterpret_cast<std::uintptr_t>(base);
    // An RVA is 32-bit, so an address below the image base or more than 4 GiB above it cannot be
    // in any section.
    if (at < start || at - start > 0xFFFFFFFFu) return false;
    std::uint64_t rva = at - start;
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++header) {
        ImageSection section = {header->VirtualAddress, header->Misc.VirtualSize, header->PointerToRawData,
                                header->SizeOfRawData};
        if (SectionFileOffset(section, static_cast<std::uint32_t>(rva), bytes.size, offset)) return true;
    }
    return false;
}

} // namespace

bool SectionFileOffset(const ImageSection& section, std::uint32_t rva, std::uint32_t size, std::uint64_t* offset)
{
    std::uint32_t mapped = section.virtualSize != 0 ? section.virtualSize : section.rawSize;
    if (rva < section.virtualAddress || rva - section.virtualAddress >= mapped) return false;
    std::uint32_t within = rva - section.virtualAddress;
    std::uint32_t stored = mapped < section.rawSize ? mapped : section.rawSize;
    // within and size are checked against stored one at a time, so no sum can overflow. For
    // example, take a section at 0x1000 with virtual size 0x3000, stored at 0x400 with 0x2000 raw
    // bytes. It maps rva 0x1800, size 0x100, to offset 0xC00, but refuses rva 0x3500, which lies
    // in the zero-filled tail.
    if (section.rawOffset % 512 != 0 || within > stored || size > stored - within) return false;
    *offset = static_cast<std::uint64_t>(section.rawOffset) + within;
    return true;
}

// With nothrow, a failed allocation leaves buffer_ null, and every Read then falls back to the
// mapped image.
ResourceFileReader::ResourceFileReader() : buffer_(new (std::nothrow) std::byte[kResourceChunkSize]) {}

bool ResourceFileReader::ReadsFromProgramFile(const ResourceBytes& bytes) const
{
    std::uint64_t offset = 0;
    return buffer_ && OpenProgramFile() && ProgramFileOffset(bytes, &offset);
}

bool ResourceFileReader::Read(const ResourceBytes& bytes, const ResourceChunkSink& sink)
{
    std::uint64_t offset = 0;
    // The mapped image is the loader's copy of the same file, which nobody can write while it
    // is mapped: a slower way to the same bytes, never another file's.
    if (!buffer_ || !OpenProgramFile() || !ProgramFileOffset(bytes, &offset)) return sink(bytes.data, bytes.size);
    for (std::uint32_t done = 0; done < bytes.size;) {
        // For example, a 600 KiB resource goes to sink as 256, 256 and 88 KiB. An empty one makes
        // no call to sink and returns true.
        std::uint32_t chunk = bytes.size - done < kResourceChunkSize ? bytes.size - done : kResourceChunkSize;
        if (!ReadProgramFile(offset + done, buffer_.get(), chunk)) return false;
        if (!sink(buffer_.get(), chunk)) return false;
        done += chunk;
    }
    return true;
}

bool ResourceFileReader::WriteTo(const ResourceBytes& bytes, HANDLE file)
{
    return Read(bytes, [file](const void* data, std::uint32_t size) { return WriteBlock(file, data, size); });
}

} // namespace platform
