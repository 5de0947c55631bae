#include "engine/payload.h"

namespace {
// Generated at build time from the payload manifest.
constexpr const char* kPayloadPaths[] = {
#include "payload_catalogue.inc"
};
static_assert(sizeof kPayloadPaths / sizeof kPayloadPaths[0] == kPayloadFileCount,
              "the catalogue and the IMV resources must name the same 107 files");

consteval std::size_t LongestEntry()
{
    std::size_t longest = 0;
    for (const char* path : kPayloadPaths) {
        std::size_t length = 0;
        while (path[length] != '\0') ++length;
        if (length > longest) longest = length;
    }
    return longest;
}
} // namespace

const CountedPathTable<kPayloadFileCount> PayloadCatalogue = MakeCountedPathTable(kPayloadPaths);
const std::size_t kLongestPayloadEntry = LongestEntry();
