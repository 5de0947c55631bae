#include "engine/held_install_folder.h"

#include "engine/install_state.h"
#include "platform/file_system.h"
#include "platform/path_chars.h"
#include "platform/text_conversion.h"

#include <windows.h>

#include <cstring>

namespace {

// Calls visit with each folder of path below the drive root, from the top down ("D:\a",
// "D:\a\b", ...), until it returns false. False for a path no folder can have.
template <class Visit>
bool ForEachFolderOnTheWay(const char* path, Visit visit)
{
    std::size_t length = std::strlen(path);
    if (length < 4 || length >= kPathBufferSize) return false;
    for (std::size_t start = 3; start < length;) {
        std::size_t end = platform::FindSeparator(path, start);
        if (end == platform::kNoSeparator) end = length;
        if (end > start) { // a doubled separator names no folder of its own
            char part[kPathBufferSize] = {};
            std::memcpy(part, path, end);
            if (!visit(part)) break;
        }
        start = end + 1;
    }
    return true;
}

} // namespace

bool IsReachedWithoutLinks(const char* folder)
{
    using Result = platform::HeldFolder::Result;
    bool linked = false;
    ForEachFolderOnTheWay(folder, [&](const char* part) {
        platform::HeldFolder probe;
        Result result = probe.Open(part);
        linked = result == Result::Link || result == Result::Moved;
        return result == Result::Held; // nothing below a missing folder, or a file, exists
    });
    return !linked;
}

InstallFolderHold::Outcome InstallFolderHold::Take(const char* folder)
{
    using Result = platform::HeldFolder::Result;
    Release();
    std::vector<platform::HeldFolder> chain;
    Outcome outcome = Outcome::Held;
    bool named = ForEachFolderOnTheWay(folder, [&](const char* part) {
        platform::HeldFolder held;
        Result result = held.Open(part);
        if (result == Result::Missing && !platform::MakeProtectedDirectory(part) &&
            platform::LastErrorCode() != ERROR_ALREADY_EXISTS) {
            outcome = Outcome::Unavailable;
            return false;
        }
        // Made by this setup, or by somebody else a moment before: either way checked as found.
        if (result == Result::Missing) result = held.Open(part);
        if (result != Result::Held) {
            outcome = result == Result::Link || result == Result::Moved ? Outcome::Refused : Outcome::Unavailable;
            return false;
        }
        chain.push_back(std::move(held));
        return true;
    });
    if (!named || chain.empty()) return Outcome::Unavailable;
    if (outcome == Outcome::Held) chain_ = std::move(chain);
    return outcome;
}

std::int32_t HoldError(platform::HeldFolder::Result result)
{
    using Result = platform::HeldFolder::Result;
    switch (result) {
    case Result::Held: return 0;
    case Result::Missing:
    case Result::NotFolder: return ERROR_PATH_NOT_FOUND;
    case Result::Link:
    case Result::Moved: return platform::kStoppedOnLink;
    case Result::Error: break;
    }
    std::int32_t error = platform::LastErrorCode();
    return error != 0 ? error : ERROR_ACCESS_DENIED;
}

bool EnterFolder(const char* folder, platform::HeldFolder& held, std::int32_t* error)
{
    platform::HeldFolder::Result result = held.Open(folder);
    *error = HoldError(result);
    return result == platform::HeldFolder::Result::Held;
}
