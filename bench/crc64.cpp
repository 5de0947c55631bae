// CRC-64's speed through each engine this processor runs, on a buffer the size of one read:
//   bench_crc64.exe MEBIBYTES ROUNDS
// Prints "<engine> <available 0|1> <milliseconds per round...>" for each engine.
#include "engine/crc64.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Divides the tick difference by the counter frequency: 3,000,000 ticks at 10,000,000 per second
// gives 300.0 ms. The frequency is read after the end reading, outside the timed span.
double Milliseconds(const LARGE_INTEGER& start, const LARGE_INTEGER& end)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_crc64.exe MEBIBYTES ROUNDS\n");
        return 2;
    }
    // atol gives 0 for text that is not a number, which then means no rounds or no passes.
    const long mebibytes = std::atol(argv[1]), rounds = std::atol(argv[2]);
    std::vector<unsigned char> chunk(256 * 1024);
    // The bytes depend only on their position, so every engine and round hashes the same data. For
    // example, i = 2 gives 262, which truncates to 6.
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<unsigned char>(i * 131 + i / 977);
    const struct {
        Crc64Engine engine;
        const char* name;
    } engines[] = {{Crc64Engine::Portable, "portable"},
                   {Crc64Engine::CarrylessMultiply, "carryless-multiply"},
                   {Crc64Engine::WideCarrylessMultiply, "wide-carryless-multiply"}};
    for (const auto& [engine, name] : engines) {
        const bool available = Crc64EngineAvailable(engine);
        std::printf("%s %d", name, available ? 1 : 0);
        // An engine this processor lacks prints only its name and 0.
        for (long r = 0; available && r < rounds; ++r) {
            LARGE_INTEGER start, end;
            QueryPerformanceCounter(&start);
            // The CRC chains across the chunks, so each round hashes one message of four 256 KiB
            // passes per mebibyte.
            std::uint64_t crc = 0;
            for (long i = 0; i < mebibytes * 4; ++i) crc = Crc64Update(crc, chunk.data(), chunk.size(), engine);
            // The volatile store keeps the result used, so the loop cannot be dropped as dead
            // code.
            volatile std::uint64_t kept = crc;
            (void)kept;
            QueryPerformanceCounter(&end);
            std::printf(" %.1f", Milliseconds(start, end));
        }
        std::printf("\n");
    }
    return 0;
}
