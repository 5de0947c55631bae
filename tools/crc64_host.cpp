// The setup's own CRC-64 (engine/crc64.cpp), compiled for the build machine so that the build's
// tools compute the digest table's values with the same code, at the same speed (tools/crc64.py).
#include "engine/crc64.h"

extern "C" std::uint64_t movani_crc64(std::uint64_t crc, const void* data, std::size_t size)
{
    return Crc64Update(crc, data, size);
}
