// Whether this copy of the setup is whole: every resource its digest table names (the payload's
// IMV resources and the collector) has the size and digest the build recorded. It guards against
// damage in transfer, not against tampering (the release's signature does that).
#pragma once

#include "platform/resources.h"

#include <cstddef>
#include <cstdint>

// The table, written by tools/gen_payload.py into the payload's resource script: one 16-byte
// entry per resource, little-endian: type code, resource id, size, digest (low, high 32 bits).
inline constexpr std::uint16_t kDigestTableId = 1;
inline constexpr char kDigestTableType[] = "IMVSUM";
inline constexpr std::size_t kDigestEntrySize = 16;
// Type code i of an entry is resource type kDigestedTypes[i].
inline constexpr const char* kDigestedTypes[] = {"IMV", "EXE"};

// The bytes read as one little-endian number, modulo the Mersenne prime 2^61 - 1: a change
// confined to 60 bits in a row always changes it, any other change does but with odds of 2^-61.
// tools/gen_payload.py computes the same with Python's integers.
std::uint64_t PayloadDigest(const void* data, std::size_t size);

// Finds resource (type, id) of the program; false when it has none.
using FindResourceBytes = bool (*)(const char* type, std::uint16_t id, platform::ResourceBytes* bytes);

// True when the table is a whole number of entries, at least one, and each names a resource
// that find finds with that size and digest.
bool DigestTableMatches(const void* table, std::size_t tableSize, FindResourceBytes find);

// The check of the setup's own module, made before it sends, deletes or creates anything.
// A copy without a table is not whole.
bool PayloadIsIntact();
