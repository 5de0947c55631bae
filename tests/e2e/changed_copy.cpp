/*
 * Builds altered copies of a setup program for tests. ResourceFileOffset finds where a resource's
 * bytes lie in the file on disk. ChangedSetupBytes inverts one byte of that resource and, when
 * asked, writes a matching CRC-64 into the resource's digest table entry. Each returns 0 or an
 * empty string when a step does not succeed.
 */
#include "tests/e2e/changed_copy.h"

#include "engine/payload_integrity.h"
#include "engine/crc64.h"
#include "tests/support/test_folder.h"

#include <algorithm>
#include <cstring>
#include <iterator>

std::size_t ResourceFileOffset(const std::string& path, const std::string& file, const char* type, WORD id,
                               std::size_t* size)
{
    HMODULE image = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE);
    if (!image) return 0;
    HRSRC info = FindResourceA(image, MAKEINTRESOURCEA(id), type);
    const char* data = info ? static_cast<const char*>(LockResource(LoadResource(image, info))) : nullptr;
    *size = info ? SizeofResource(image, info) : 0;
    // A module loaded as a data file has low bits set in its handle. Clearing them gives the start
    // of the mapping, so data - base is the resource's relative virtual address.
    auto base = reinterpret_cast<const char*>(reinterpret_cast<ULONG_PTR>(image) & ~static_cast<ULONG_PTR>(3));
    DWORD rva = data ? static_cast<DWORD>(data - base) : 0;
    // The bytes are copied before FreeLibrary unmaps them, for the comparison against the file
    // below.
    std::string bytes = data ? std::string(data, *size) : std::string();
    FreeLibrary(image);
    if (!data) return 0;

    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, file.data(), sizeof dos);
    IMAGE_FILE_HEADER header;
    // The PE signature takes 4 bytes at e_lfanew. The file header follows it, and the section
    // table comes after the optional header.
    std::memcpy(&header, file.data() + dos.e_lfanew + 4, sizeof header);
    std::size_t sections = dos.e_lfanew + 4 + sizeof header + header.SizeOfOptionalHeader;
    for (WORD i = 0; i < header.NumberOfSections; ++i) {
        IMAGE_SECTION_HEADER section;
        std::memcpy(&section, file.data() + sections + i * sizeof section, sizeof section);
        // Finds the section whose raw data covers the address, then turns the address into a file
        // offset.
        if (rva < section.VirtualAddress || rva >= section.VirtualAddress + section.SizeOfRawData) continue;
        std::size_t offset = rva - section.VirtualAddress + section.PointerToRawData;
        // The same bytes, read from the file: the offset is right.
        return file.compare(offset, bytes.size(), bytes) == 0 ? offset : 0;
    }
    return 0;
}

std::string ChangedSetupBytes(const std::string& path, const char* type, WORD id, double where, bool matchingTable)
{
    std::string file = ReadWholeFile(path);
    std::size_t size = 0;
    std::size_t offset = ResourceFileOffset(path, file, type, id, &size);
    if (offset == 0 || size == 0) return std::string();
    // where picks a fraction of the resource, capped at its last byte. Size 1000 with where 0.5
    // gives offset + 500, and where 1.0 gives offset + 999.
    std::size_t at = offset + std::min(size - 1, static_cast<std::size_t>(where * static_cast<double>(size)));
    file[at] = static_cast<char>(~file[at]);
    if (!matchingTable) return file;

    std::size_t tableSize = 0;
    std::size_t table = ResourceFileOffset(path, file, kDigestTableType, kDigestTableId, &tableSize);
    if (table == 0) return std::string();
    const std::uint16_t typeCode = std::strcmp(type, kDigestedTypes[0]) == 0 ? 0 : 1;
    // Each entry holds the type code in bytes 0-1 and the id in bytes 2-3, both little-endian, and
    // the CRC-64 in bytes 8-15, little-endian. Only whole entries inside the table are read.
    for (std::size_t entry = table; entry + kDigestEntrySize <= table + tableSize; entry += kDigestEntrySize) {
        auto word = [&](std::size_t from) {
            return static_cast<unsigned>(static_cast<unsigned char>(file[from]) | static_cast<unsigned char>(file[from + 1]) << 8);
        };
        if (word(entry) != typeCode || word(entry + 2) != id) continue;
        // The CRC covers the changed bytes, so the table agrees with the altered resource.
        std::uint64_t crc = Crc64Update(0, file.data() + offset, size);
        for (std::size_t i = 0; i < 8; ++i) file[entry + 8 + i] = static_cast<char>(crc >> (8 * i) & 0xFF);
        return file;
    }
    return std::string();
}
