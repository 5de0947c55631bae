// File and process helpers shared by the extraction, the usage reports and the post-install steps.
#pragma once

#include "platform/resource_file.h"

#include <cstdint>

inline constexpr std::uint32_t kProgramWaitMs = 3000;

// Writes resource (id, type) of the setup's own module to path, whole, as a new file: a
// symbolic or hard link under the name is replaced, and what it points at is untouched. False,
// with *error (when given) the last-error code, when the file cannot be written whole; an older
// file under the name (read-only, held open) then keeps its content. A missing resource writes
// nothing: false with ERROR_RESOURCE_NAME_NOT_FOUND.
bool WriteResourceToFile(std::uint16_t id, const char* type, const char* path, std::int32_t* error = nullptr);
// The same with the bytes read through reader, which a run of writes on one thread shares. With
// keptOpen, the new file stays open there for a flush once more are written (see
// platform::FileReplacement::Commit).
bool WriteResourceToFile(std::uint16_t id, const char* type, const char* path, platform::ResourceFileReader& reader,
                         std::int32_t* error = nullptr, UniqueHandle* keptOpen = nullptr);
// Deletes a folder with everything in it, as far as it can, each folder held while it is
// emptied. A junction or symbolic link is removed itself; what it points at is never entered,
// and neither is a folder the name reaches through a link higher up.
void RemoveTree(const char* dir);

// Starts a command line in a new console and waits until it ends or 3000 ms have passed.
// A program still running then is left running.
void RunAndWait(const char* commandLine);
