// The install folder and the folders below it that a step works in, held while in use, so that
// no folder the install checked can be swapped for a link, or renamed away, before it is used.
#pragma once

#include "platform/held_folder.h"

#include <cstdint>
#include <vector>

// The install folder and every folder above it up to the drive, each made if missing and held.
class InstallFolderHold {
public:
    enum class Outcome {
        Held,        // every folder on the way, and the install folder itself, is real and held
        Refused,     // a link stands on the way or at the name: nothing may be installed there
        Unavailable, // the folder cannot be made or opened (a file at a name, a drive that takes nothing)
    };
    // Walks folder (either separator form) from the drive down: a missing folder is created
    // protected (see platform::MakeProtectedDirectory), an existing one keeps its permissions,
    // and each is opened and checked through its handle and kept held. Whatever was held before
    // is released first; on any outcome but Held, nothing stays held.
    Outcome Take(const char* folder);
    bool IsHeld() const { return !chain_.empty(); }
    void Release() { chain_.clear(); }

private:
    std::vector<platform::HeldFolder> chain_;
};

// False when a link stands at folder or at any existing folder above it (checked through a handle
// each): the name would lead somewhere else than it says.
bool IsReachedWithoutLinks(const char* folder);

// The last-error code a step records for a file it cannot write below a folder that held.Open
// did not hold: ERROR_PATH_NOT_FOUND for nothing (or a file) there, ERROR_STOPPED_ON_SYMLINK for
// a link or a folder reached through one, the last error otherwise.
std::int32_t HoldError(platform::HeldFolder::Result result);

// Holds folder while a step works in it: true only for a real folder at that very name.
// *error (see HoldError) otherwise; a link found there is never entered.
bool EnterFolder(const char* folder, platform::HeldFolder& held, std::int32_t* error);
