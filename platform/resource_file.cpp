#include "platform/resource_file.h"

#include "platform/file_system.h"

#include <windows.h>

#include <new>

namespace platform {

namespace {

// The program's own file, for reading only. Wide: the folder the setup runs from may hold
// characters outside the ANSI code page.
UniqueHandle OpenProgramFile()
{
    wchar_t path[1024];
    DWORD length = GetModuleFileNameW(nullptr, path, ARRAYSIZE(path));
    if (length == 0 || length >= ARRAYSIZE(path)) return UniqueHandle();
    return UniqueHandle(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

// Where the resource's bytes lie in the program's file, from the section table of the loaded image.
bool ProgramFileOffset(const ResourceBytes& bytes, std::uint64_t* offset)
{
    const auto* base = reinterpret_cast<const std::byte*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* header = IMAGE_FIRST_SECTION(nt);
    auto at = reinterpret_cast<std::uintptr_t>(bytes.data), start = reinterpret_cast<std::uintptr_t>(base);
    if (at < start || at - start > 0xFFFFFFFFu) return false;
    std::uint64_t rva = at - start;
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++header) {
        ImageSection section = {header->VirtualAddress, header->Misc.VirtualSize, header->PointerToRawData,
                                header->SizeOfRawData};
        if (SectionFileOffset(section, static_cast<std::uint32_t>(rva), bytes.size, offset)) return true;
    }
    return false;
}

// Sequential reads from one position: under Wine a read at an explicit offset costs a round trip
// to the server on top of the read itself.
bool Seek(HANDLE file, std::uint64_t offset)
{
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != FALSE;
}

bool ReadWhole(HANDLE file, void* buffer, std::uint32_t size)
{
    DWORD read = 0;
    return ReadFile(file, buffer, size, &read, nullptr) && read == size;
}

} // namespace

bool SectionFileOffset(const ImageSection& section, std::uint32_t rva, std::uint32_t size, std::uint64_t* offset)
{
    std::uint32_t mapped = section.virtualSize != 0 ? section.virtualSize : section.rawSize;
    if (rva < section.virtualAddress || rva - section.virtualAddress >= mapped) return false;
    std::uint32_t within = rva - section.virtualAddress;
    std::uint32_t stored = mapped < section.rawSize ? mapped : section.rawSize;
    if (section.rawOffset % 512 != 0 || within > stored || size > stored - within) return false;
    *offset = static_cast<std::uint64_t>(section.rawOffset) + within;
    return true;
}

ResourceFileReader::ResourceFileReader()
    : program_(OpenProgramFile()), buffer_(new (std::nothrow) std::byte[kResourceChunkSize])
{
}

bool ResourceFileReader::ReadsFromProgramFile(const ResourceBytes& bytes) const
{
    std::uint64_t offset = 0;
    return program_ && buffer_ && ProgramFileOffset(bytes, &offset);
}

bool ResourceFileReader::WriteTo(const ResourceBytes& bytes, HANDLE file)
{
    std::uint64_t offset = 0;
    if (!program_ || !buffer_ || !ProgramFileOffset(bytes, &offset)) return WriteBlock(file, bytes.data, bytes.size);
    if (!Seek(program_.Get(), offset)) return false;
    for (std::uint32_t done = 0; done < bytes.size;) {
        std::uint32_t chunk = bytes.size - done < kResourceChunkSize ? bytes.size - done : kResourceChunkSize;
        if (!ReadWhole(program_.Get(), buffer_.get(), chunk)) return false;
        if (!WriteBlock(file, buffer_.get(), chunk)) return false;
        done += chunk;
    }
    return true;
}

} // namespace platform
