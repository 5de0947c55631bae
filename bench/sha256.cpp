// SHA-256's speed through each engine this processor runs, on a buffer the size of one read:
//   bench_sha256.exe MEBIBYTES ROUNDS
// Prints "<engine> <available 0|1> <milliseconds per round...>" for Portable and ShaExtensions.
#include "engine/sha256.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Converts the counter difference to milliseconds. The frequency is queried after the end reading,
// so that call is not timed.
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
        std::fprintf(stderr, "usage: bench_sha256.exe MEBIBYTES ROUNDS\n");
        return 2;
    }
    // A non-numeric argument becomes 0 through atol, which leaves nothing to time.
    const long mebibytes = std::atol(argv[1]), rounds = std::atol(argv[2]);
    std::vector<unsigned char> chunk(256 * 1024);
    // The bytes are a fixed function of position, so both engines hash identical data. For
    // example, i = 1 gives 131.
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<unsigned char>(i * 131 + i / 977);
    for (Sha256Engine engine : {Sha256Engine::Portable, Sha256Engine::ShaExtensions}) {
        const bool available = Sha256EngineAvailable(engine);
        std::printf("%s %d", engine == Sha256Engine::Portable ? "portable" : "sha-extensions", available ? 1 : 0);
        // An unavailable engine gets its name and 0 and no timings.
        for (long r = 0; available && r < rounds; ++r) {
            LARGE_INTEGER start, end;
            QueryPerformanceCounter(&start);
            // Each round starts a fresh hasher, so its construction is timed along with MEBIBYTES
            // × 4 updates of 256 KiB each.
            Sha256 sha(engine);
            for (long i = 0; i < mebibytes * 4; ++i) sha.Update(chunk.data(), chunk.size());
            // Final is inside the timed span, and storing its first byte as volatile keeps the
            // whole computation from being optimised away.
            volatile std::uint8_t first = sha.Final()[0];
            (void)first;
            QueryPerformanceCounter(&end);
            std::printf(" %.1f", Milliseconds(start, end));
        }
        std::printf("\n");
    }
    return 0;
}
