// Whether this copy of the setup is whole: every resource it must carry (the payload's IMV
// resources and the collector) is there, with the size and CRC-64 the build recorded. It
// guards against damage in transfer, not against tampering (the release's signature does that).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// The table, written by the build (tools/payload_pack.py, laid in by tools/lay_payload.py):
// one 16-byte entry per carried resource, little-endian: type code and resource id (16 bits
// each), size (32 bits), then the CRC-64 of the resource's bytes (engine/crc64.h, 64 bits).
inline constexpr std::uint16_t kDigestTableId = 1;
inline constexpr char kDigestTableType[] = "IMVSUM";
inline constexpr std::size_t kDigestEntrySize = 16;
// Type code i of an entry is resource type kDigestedTypes[i].
inline constexpr const char* kDigestedTypes[] = {"IMV", "EXE"};

// The resources the table covers, in its order: IMV 5000 to 5106, then the collector, EXE 3001.
// The check takes this list from the program, not from the table, so that a table that leaves
// one out does not leave it unchecked.
struct DigestedResource {
    std::uint16_t typeCode;
    std::uint16_t id;
};
inline constexpr std::size_t kDigestedResourceCount = 108;
DigestedResource DigestedResourceAt(std::size_t index);

// What the check learns of one carried resource.
struct ResourceDigest {
    std::uint32_t size = 0;
    std::uint64_t crc = 0;
};
// Digests resource (type, id): false when it is missing or cannot be read whole.
using DigestResource = std::function<bool(const char* type, std::uint16_t id, ResourceDigest* out)>;

// True when the table holds exactly one entry for each resource of DigestedResourceAt, in that
// order, and digest finds each resource with the size and CRC-64 its entry gives.
bool DigestTableMatches(const void* table, std::size_t tableSize, const DigestResource& digest);

// The check of the setup's own module, made before it sends, deletes or creates anything. The
// bytes are read through the program's one open file, a chunk at a time, so its pages do not
// stay in the process; the table they must match is the one the loader mapped. A copy without
// a table is not whole.
bool PayloadIsIntact();
