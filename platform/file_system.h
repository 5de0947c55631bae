// File and folder operations on ANSI paths in the system code page.
#pragma once

#include "platform/unique_owner.h"

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// ERROR_STOPPED_ON_SYMLINK: a link that no file operation may pass (the SDK headers here lack it).
inline constexpr std::int32_t kStoppedOnLink = 681;

bool IsDirectory(const char* path);
bool PathExists(const char* path);
bool MakeDirectory(const char* path);
bool DeleteOneFile(const char* path);
bool RemoveEmptyDirectory(const char* path);
bool SetCurrentFolder(const char* path);
// Copies the current folder into buffer; false when it does not fit.
bool GetCurrentFolder(char* buffer, std::uint32_t size);
// INVALID_FILE_ATTRIBUTES when the path does not exist.
std::uint32_t GetAttributes(const char* path);
// True for the attributes of a link (a reparse point: a junction or a symbolic link), false for
// INVALID_FILE_ATTRIBUTES.
bool IsLink(std::uint32_t attributes);

// New or truncated file, opened for writing and shared with nobody.
UniqueHandle CreateFileExclusive(const char* path);
// One WriteFile call of the whole block.
bool WriteBlock(HANDLE file, const void* data, std::uint32_t size);
// Truncates or creates an empty file, shared with other programs.
bool CreateEmptyFile(const char* path);
// New or truncated file at a UTF-16 path, opened for writing and fully shared; on failure
// *error is the last-error code.
UniqueHandle CreateSharedFileForWriting(const wchar_t* path, std::int32_t* error);
// Reads up to size bytes from the start of a file opened with full sharing; *read is how many
// came. False when the file cannot be opened or read.
bool ReadFileHead(const char* path, void* buffer, std::uint32_t size, std::uint32_t* read);

struct DirectoryEntry {
    const char* name;
    std::uint32_t attributes;
};
// Calls visit for every entry that matches pattern (FindFirstFile wildcards); false when
// the listing cannot be opened.
bool ListDirectory(const char* pattern, const std::function<void(const DirectoryEntry&)>& visit);

// Total free bytes of the volume that holds root (not the caller's quota).
bool GetVolumeFreeBytes(const char* root, std::uint64_t* freeBytes);

// Renames from to to, where nothing may stand yet; across volumes (a shortcut kept in the
// install's backup) a copy then a delete. A link is moved itself, never what it points at.
bool MoveName(const char* from, const char* to);
// True when the file path may be renamed or removed now: nobody holds it open without sharing
// its removal. False, with the last-error code (a sharing violation), otherwise.
bool MayRename(const char* path);
// Gives the file path a second name, newName, on the same volume (a hard link). Wine: made
// through a link to a file, the second name is one of the file it points at, never of the link.
bool AddSecondName(const char* path, const char* newName);
// Renames from over to, replacing what stands there (the name itself, never what a link names).
bool RenameOver(const char* from, const char* to);
// True when both names open the same file.
bool IsSameFile(const char* a, const char* b);
// True for a file of no bytes (a side file that was renamed over a name).
bool IsEmptyFile(const char* path);
bool SetAttributes(const char* path, std::uint32_t attributes);
// The journal's file: a new one that others may read but not change or remove, or the whole
// text of an existing one that nobody else has open (false while anyone does).
UniqueHandle CreateNewLogFile(const char* path);
bool ReadUnsharedFile(const char* path, std::string* text);
// Has Windows remove path (a file, or an empty folder) when it next starts; an elevated program
// may. Scheduled in the order asked, so a folder's files go before it.
bool RemoveAtReboot(const char* path);
// Writes what is in the file's buffers to the disk.
bool FlushFile(HANDLE file);
// Called with each file FlushFile is about to flush, until set to null: how a test sees what
// reaches the disk before what.
using FlushWatch = std::function<void(HANDLE file)>;
void WatchFlushes(FlushWatch watch);

bool GetTempFolder(char* buffer, std::uint32_t size);
// Creates a new empty file "<prefix><hex>.tmp" in folder; buffer receives its name (MAX_PATH bytes).
bool CreateTempFile(const char* folder, const char* prefix, char* buffer);

} // namespace platform
