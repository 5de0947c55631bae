#include "engine/payload.h"

#include "engine/file_helpers.h"
#include "engine/folder_rules.h"
#include "engine/path_text.h"
#include "platform/file_system.h"
#include "platform/text_conversion.h"

#include <cstring>

void DeleteCleanupList(const char* folder)
{
    for (std::int32_t i = 0; i < CleanupList.count; ++i) {
        const char* entry = CleanupList.slots[i];
        if (entry[0] == '/') ++entry;
        char path[kPathBufferSize];
        if (!JoinPath(path, folder, entry)) continue;
        std::size_t length = std::strlen(entry);
        if (length > 0 && entry[length - 1] == '/') {
            if (platform::PathExists(path)) RemoveTree(path);
        } else {
            platform::DeleteOneFile(path);
        }
    }
}

namespace {

constexpr std::int32_t kStoppedOnLink = 681; // ERROR_STOPPED_ON_SYMLINK: a link no file may pass

bool IsLinkOrMissing(std::uint32_t attributes, bool* missing)
{
    *missing = attributes == INVALID_FILE_ATTRIBUTES;
    return !*missing && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Makes folder (below the install folder) a real folder: a link planted under its name is
// removed and never entered. False, with *error, when no real folder can stand there.
bool MakeRealFolder(const char* folder, std::int32_t* error)
{
    bool missing = false;
    if (IsLinkOrMissing(platform::GetAttributes(folder), &missing)) {
        // Wine: a link to a folder cannot be removed; it then stays, and nothing goes below it.
        platform::RemoveEmptyDirectory(folder);
        IsLinkOrMissing(platform::GetAttributes(folder), &missing);
    }
    if (missing) platform::MakeDirectory(folder);
    std::uint32_t attributes = platform::GetAttributes(folder);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return true;
    *error = attributes == INVALID_FILE_ATTRIBUTES ? platform::LastErrorCode() : kStoppedOnLink;
    return false;
}

// Every folder of entry below the install folder, made real from the top down, so that no
// step creates or writes anything behind a link planted in the install folder.
bool PrepareEntryFolders(const char* folder, const char* entry, std::int32_t* error)
{
    for (const char* slash = std::strchr(entry, '/'); slash; slash = std::strchr(slash + 1, '/')) {
        char sub[kPathBufferSize] = {};
        std::size_t length = std::strlen(folder) + static_cast<std::size_t>(slash - entry);
        if (length >= kPathBufferSize) {
            *error = ERROR_FILENAME_EXCED_RANGE;
            return false;
        }
        std::memcpy(sub, folder, std::strlen(folder));
        std::memcpy(sub + std::strlen(folder), entry, static_cast<std::size_t>(slash - entry));
        if (!MakeRealFolder(sub, error)) return false;
    }
    return true;
}

std::size_t FolderPartLength(const char* entry)
{
    const char* last = std::strrchr(entry, '/');
    return last ? static_cast<std::size_t>(last - entry + 1) : 0;
}

} // namespace

void ExtractPayload(const char* folder, UnwrittenFiles& unwritten)
{
    // The install folder itself, and its parents, exist before anything goes into it.
    EnsureParentDirectories(folder);
    const char* preparedFolder = nullptr; // the catalogue keeps each folder's files together
    std::size_t preparedLength = 0;
    for (std::int32_t i = 0; i < PayloadCatalogue.count; ++i) {
        const char* entry = PayloadCatalogue.slots[i];
        char path[kPathBufferSize];
        std::int32_t error = 0;
        if (!JoinPath(path, folder, entry)) {
            unwritten.push_back({std::string(folder) + entry, ERROR_FILENAME_EXCED_RANGE});
            continue;
        }
        std::size_t folderLength = FolderPartLength(entry);
        bool prepared = folderLength == 0 || (preparedFolder && folderLength == preparedLength &&
                                              std::strncmp(entry, preparedFolder, folderLength) == 0);
        if (!prepared) {
            if (!PrepareEntryFolders(folder, entry, &error)) {
                unwritten.push_back({path, error});
                continue;
            }
            preparedFolder = entry;
            preparedLength = folderLength;
        }
        if (!WriteResourceToFile(static_cast<std::uint16_t>(kFirstPayloadResourceId + i), kPayloadResourceType,
                                 path, &error))
            unwritten.push_back({path, error});
    }
}
