#include "engine/install_journal.h"
#include "engine/payload.h"

namespace {
// Generated at build time from the payload manifest.
constexpr const char* kPayloadPaths[] = {
#include "payload_catalogue.inc"
};
static_assert(sizeof kPayloadPaths / sizeof kPayloadPaths[0] == kPayloadFileCount,
              "the catalogue and the IMV resources must name the same 107 files");

// The staging and backup names count too: the install writes below the folder under them.
consteval std::size_t LongestEntry()
{
    std::size_t longest = kLongestOwnName;
    for (const char* path : kPayloadPaths) {
        std::size_t length = 0;
        while (path[length] != '\0') ++length;
        if (length > longest) longest = length;
    }
    return longest;
}
} // namespace

constinit const CountedPathTable<kPayloadFileCount> PayloadCatalogue = MakeCountedPathTable(kPayloadPaths);
const std::size_t kLongestPayloadEntry = LongestEntry();
