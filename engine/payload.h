// The files the setup carries and the old files it clears away before writing them.
#pragma once

#include "engine/counted_path_table.h"
#include "engine/install_outcome.h"

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr std::int32_t kPayloadFileCount = 107;
inline constexpr std::uint16_t kFirstPayloadResourceId = 5000;
inline constexpr char kPayloadResourceType[] = "IMV";
inline constexpr std::int32_t kCleanupEntryCount = 30;
// The client's program, one of the payload's files in the install folder's top.
inline constexpr char kClientProgram[] = "movani.exe";

// Entry i is carried as resource IMV 5000 + i; "/" separators, relative to the install folder.
extern const CountedPathTable<kPayloadFileCount> PayloadCatalogue;
// Characters of the catalogue's longest entry, or of the longest name of the setup's own below
// the install folder if that is longer: an install folder must leave room for it.
extern const std::size_t kLongestPayloadEntry;
// Entries ending with "/" are folders removed whole; the others single files.
extern const CountedPathTable<kCleanupEntryCount> CleanupList;

class InstallTransaction;

// Clears the cleanup list from folder (the install folder, backslashes, no trailing one): each
// file, and each folder with everything in it, is set aside through tx. A read-only file, and
// one that cannot be moved (held open), stays where it is, and so do the folders above it; a
// link to a folder stays too, never entered. False when tx cannot record the changes.
bool DeleteCleanupList(const char* folder, InstallTransaction& tx);
// The staged name of catalogue entry i: three digits, directly in the staging folder, so that a
// staged path is never longer than the path the file goes to.
std::string StagedName(std::int32_t i);
// Writes the first count catalogue entries into folder (backslashes, no trailing one), a folder
// of the setup's own, each whole as a new file under its staged name, and flushed to the disk
// once all are written. Stops at the first file that cannot be written or flushed whole, which
// is added to unwritten.
bool ExtractPayload(const char* folder, UnwrittenFiles& unwritten, std::int32_t count = kPayloadFileCount);
// Writes the client (its first count files) into tx's staging folder and, once every file is on
// the disk, has the journal say so; a file that cannot be written is added to unwritten under its
// path in folder (the install folder, backslashes, no trailing one).
bool StagePayload(const char* folder, InstallTransaction& tx, UnwrittenFiles& unwritten,
                  std::int32_t count = kPayloadFileCount);
// Puts every staged client file in its place in folder, each folder it needs made and whatever
// stands under its name (an older, a read-only file, a link to a file) set aside through tx.
// Stops at the first that cannot be put in place (a file held open, a folder or a link to a
// folder in the way), which is added to unwritten.
bool PlacePayload(const char* folder, InstallTransaction& tx, UnwrittenFiles& unwritten);
