// The list of running processes, as the system's process snapshot gives it.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

struct ProcessEntry {
    std::uint32_t id;
    const char* exeName; // the executable's file name, without its folder
};

// Calls visit for each running process in the snapshot's order until it returns false.
// False when no snapshot could be taken.
bool ForEachProcess(const std::function<bool(const ProcessEntry&)>& visit);

} // namespace platform
