// The files the setup carries and the old files it clears away before writing them.
#pragma once

#include "engine/counted_path_table.h"
#include "engine/install_outcome.h"

#include <cstddef>
#include <cstdint>

inline constexpr std::int32_t kPayloadFileCount = 107;
inline constexpr std::uint16_t kFirstPayloadResourceId = 5000;
inline constexpr char kPayloadResourceType[] = "IMV";
inline constexpr std::int32_t kCleanupEntryCount = 30;

// Entry i is carried as resource IMV 5000 + i; "/" separators, relative to the install folder.
extern const CountedPathTable<kPayloadFileCount> PayloadCatalogue;
// Characters of the catalogue's longest entry: an install folder must leave room for it.
extern const std::size_t kLongestPayloadEntry;
// Entries ending with "/" are folders removed whole; the others single files.
extern const CountedPathTable<kCleanupEntryCount> CleanupList;

// Both take the install folder in its slash form, ending with "/", and work in it only while it
// is the real folder at that name, held (see engine/held_install_folder.h); each folder below
// it that they enter is held the same way, and a link found there is never followed.
void DeleteCleanupList(const char* folder);
// Writes every catalogue entry below folder, each as a new file, never through a link planted
// there (a link to a folder below it is removed, or nothing goes below it). Each file that
// could not be written whole is added to unwritten: every file, when folder is no real folder.
void ExtractPayload(const char* folder, UnwrittenFiles& unwritten);
