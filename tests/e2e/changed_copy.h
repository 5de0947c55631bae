// Copies of a setup program with bytes of one carried resource changed, as damage in transfer
// or someone swapping the file would leave them.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

// Where the data of resource (type, id) of the program at path lies in file, that program's
// bytes: its address in the image less the image's base is its RVA, and the section holding
// that RVA says where it starts. 0 when it is not found there.
std::size_t ResourceFileOffset(const std::string& path, const std::string& file, const char* type, WORD id,
                               std::size_t* size);

// The bytes of the program at path with the byte at that fraction of resource (type, id)'s
// size inverted. With matchingTable, the resource's entry in the digest table is changed to
// the changed bytes' CRC-64 too, as someone who makes a changed copy on purpose would. Empty
// when the resource or its entry is not found.
std::string ChangedSetupBytes(const std::string& path, const char* type, WORD id, double where,
                              bool matchingTable = false);
