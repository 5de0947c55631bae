#include "engine/payload.h"

namespace {
// Generated at build time from the payload manifest.
constexpr const char* kPayloadPaths[] = {
#include "payload_catalogue.inc"
};
static_assert(sizeof kPayloadPaths / sizeof kPayloadPaths[0] == kPayloadFileCount,
              "the catalogue and the IMV resources must name the same 107 files");
} // namespace

const CountedPathTable<kPayloadFileCount> PayloadCatalogue = MakeCountedPathTable(kPayloadPaths);
