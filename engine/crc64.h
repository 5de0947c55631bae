// CRC-64 as xz stores it (the ECMA-182 polynomial, bits reflected, initial value and final xor all
// ones), for the damaged-copy check: it sees every burst of damage up to 64 bits long and any odd
// number of changed bits, and runs at memory speed. On processors with carry-less multiplication
// (PCLMULQDQ) the bytes are folded through it, 512 bits at a time where the processor multiplies
// on AVX-512 registers (VPCLMULQDQ, 64-bit builds); elsewhere through tables. All give the same value.
#pragma once

#include <cstddef>
#include <cstdint>

// The ways the bytes can be taken. Automatic takes the widest carry-less multiplication the
// processor has.
enum class Crc64Engine { Automatic, Portable, CarrylessMultiply, WideCarrylessMultiply };

// True when this processor (and this build) runs that engine (Portable and Automatic always).
bool Crc64EngineAvailable(Crc64Engine engine);

// The CRC-64 of a message whose first part had the CRC crc (0 for none) continued by data:
// Crc64Update(Crc64Update(0, a), b) is the CRC-64 of a followed by b. An engine the processor
// lacks falls back to the portable one.
std::uint64_t Crc64Update(std::uint64_t crc, const void* data, std::size_t size,
                          Crc64Engine engine = Crc64Engine::Automatic);
