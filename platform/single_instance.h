// The guard that lets one wizard run at a time.
#pragma once

namespace platform {

// Creates the named mutex, unowned, and keeps it for the life of the process. True when another
// process already holds one of that name (its handle is then closed again); a mutex that cannot
// be created at all counts as no other instance.
bool AnotherInstanceHolds(const char* mutexName);

} // namespace platform
