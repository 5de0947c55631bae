// SHA-256 (FIPS 180-4), for the damaged-copy check. On processors with the SHA extensions the
// blocks go through them; elsewhere through portable code. Both give the same digest.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

using Sha256Digest = std::array<std::uint8_t, 32>;

// The ways the blocks can be compressed. Automatic takes the extensions when the processor has them.
enum class Sha256Engine { Automatic, Portable, ShaExtensions };

// True when this processor runs that engine (Portable and Automatic always).
bool Sha256EngineAvailable(Sha256Engine engine);

// Digest of a message given in pieces of any size.
class Sha256 {
public:
    // An engine the processor lacks falls back to the portable one.
    explicit Sha256(Sha256Engine engine = Sha256Engine::Automatic);
    void Update(const void* data, std::size_t size);
    // The digest of everything given; the object then starts a new message.
    Sha256Digest Final();

private:
    using Compress = void (*)(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t count);
    void Reset();

    Compress compress_;
    std::uint32_t state_[8];
    std::uint64_t length_;  // bytes given so far
    std::uint8_t pending_[64];
    std::size_t pendingSize_;
};

Sha256Digest Sha256Of(const void* data, std::size_t size, Sha256Engine engine = Sha256Engine::Automatic);
