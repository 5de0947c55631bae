/*
 * Checks this copy's carried resources against the digest table the build laid into it.
 * DigestedResourceAt fixes, from the program's own constants, which resource each table entry must
 * name. DigestTableMatches walks the table entry by entry and asks a digest callback for each
 * resource's size and CRC-64. PayloadIsIntact feeds it the loaded table and a callback that reads
 * each resource through one file reader. A wrong table length, an entry naming another resource, a
 * missing resource or any size or CRC mismatch gives false.
 */
#include "engine/payload_integrity.h"

#include "engine/crc64.h"
#include "engine/payload.h"
#include "engine/usage_reports.h"
#include "platform/resource_file.h"
#include "platform/resources.h"

#include <iterator>

static_assert(kDigestedResourceCount == kPayloadFileCount + 1, "the payload's files and the collector");
static_assert(std::size(kDigestedTypes) == 2);
static_assert(kDigestEntrySize == 2 + 2 + 4 + 8, "type code, id, size, CRC-64");

namespace {

// Type codes index kDigestedTypes: 0 is "IMV", 1 is "EXE".
constexpr std::uint16_t kPayloadTypeCode = 0;
constexpr std::uint16_t kCollectorTypeCode = 1;

// Bytes are taken lowest first; e.g. width 2 over 0x88 0x13 gives 0x1388, which is 5000.
std::uint64_t LittleEndian(const unsigned char* at, std::size_t width)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t{at[i]} << (8 * i);
    return value;
}

} // namespace

// Indices 0 to 106 map to IMV 5000 + index, so index 3 is IMV 5003; every index from 107 on yields
// the collector, so callers bound the index themselves.
DigestedResource DigestedResourceAt(std::size_t index)
{
    if (index < static_cast<std::size_t>(kPayloadFileCount))
        return {kPayloadTypeCode, static_cast<std::uint16_t>(kFirstPayloadResourceId + index)};
    return {kCollectorTypeCode, kCollectorResourceId};
}

bool DigestTableMatches(const void* table, std::size_t tableSize, const DigestResource& digest)
{
    // Exactly 108 × 16 = 1728 bytes: a table with an extra or missing entry fails here before any
    // resource is read.
    if (tableSize != kDigestedResourceCount * kDigestEntrySize) return false;
    const auto* entry = static_cast<const unsigned char*>(table);
    for (std::size_t i = 0; i < kDigestedResourceCount; ++i, entry += kDigestEntrySize) {
        const DigestedResource expected = DigestedResourceAt(i);
        if (LittleEndian(entry, 2) != expected.typeCode || LittleEndian(entry + 2, 2) != expected.id) return false;
        ResourceDigest found;
        if (!digest(kDigestedTypes[expected.typeCode], expected.id, &found)) return false;
        // The size sits at offset 4 (32 bits) and the CRC at offset 8 (64 bits), after the type
        // code at 0 and the id at 2.
        if (found.size != LittleEndian(entry + 4, 4) || found.crc != LittleEndian(entry + 8, 8)) return false;
    }
    return true;
}

bool PayloadIsIntact()
{
    platform::ResourceBytes table;
    if (!platform::FindOwnResource(kDigestTableId, kDigestTableType, &table)) return false;
    platform::ResourceFileReader reader;
    // The table is the loader's: if the name of the program's file had passed to another file
    // before the setup opened it, that file's bytes would have to match what was loaded.
    return DigestTableMatches(table.data, table.size, [&](const char* type, std::uint16_t id, ResourceDigest* out) {
        platform::ResourceBytes bytes;
        if (!platform::FindOwnResource(id, type, &bytes)) return false;
        out->size = bytes.size;
        // The CRC starts from zero and each chunk the reader hands over is folded in, in read
        // order.
        out->crc = 0;
        return reader.Read(bytes, [out](const void* data, std::uint32_t size) {
            out->crc = Crc64Update(out->crc, data, size);
            return true;
        });
    });
}
