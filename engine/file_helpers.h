// File and process helpers shared by the extraction, the usage reports and the post-install steps.
#pragma once

#include "platform/resource_file.h"

#include <cstdint>

inline constexpr std::uint32_t kProgramWaitMs = 3000;

// Writes resource (id, type) of the setup's own module to path, whole. A missing resource
// leaves an empty file and counts as success; a file that cannot be created keeps its old
// content and gives false; a file whose write fails is removed and gives false.
bool WriteResourceToFile(std::uint16_t id, const char* type, const char* path);
// The same with the bytes read through reader, which a run of writes shares.
bool WriteResourceToFile(std::uint16_t id, const char* type, const char* path, platform::ResourceFileReader& reader);

// Deletes a folder with everything in it, as far as it can. A junction or symbolic link is
// removed itself; what it points at is never entered.
void RemoveTree(const char* dir);

// Starts a command line in a new console and waits until it ends or 3000 ms have passed.
// A program still running then is left running.
void RunAndWait(const char* commandLine);
