#include "engine/payload.h"

#include "engine/file_helpers.h"
#include "engine/folder_rules.h"
#include "engine/held_install_folder.h"
#include "engine/path_text.h"
#include "platform/file_system.h"
#include "platform/resource_file.h"
#include "platform/text_conversion.h"

#include <cstring>
#include <vector>

namespace {

std::size_t FolderPartLength(const char* entry)
{
    const char* last = std::strrchr(entry, '/');
    return last ? static_cast<std::size_t>(last - entry + 1) : 0;
}

// sub := folder + the first length characters of entry, without their trailing "/".
bool FolderOfEntry(char (&sub)[kPathBufferSize], const char* folder, const char* entry, std::size_t length)
{
    std::size_t folderLength = std::strlen(folder);
    if (length == 0 || folderLength + length - 1 >= kPathBufferSize) return false;
    std::memset(sub, 0, sizeof sub);
    std::memcpy(sub, folder, folderLength);
    std::memcpy(sub + folderLength, entry, length - 1);
    return true;
}

} // namespace

void DeleteCleanupList(const char* folder)
{
    // Nothing is deleted unless the install folder is the real folder at its name, held meanwhile.
    platform::HeldFolder root;
    std::int32_t error = 0;
    if (!EnterFolder(folder, root, &error)) return;
    for (std::int32_t i = 0; i < CleanupList.count; ++i) {
        const char* entry = CleanupList.slots[i];
        if (entry[0] == '/') ++entry;
        char path[kPathBufferSize];
        if (!JoinPath(path, folder, entry)) continue;
        std::size_t length = std::strlen(entry);
        if (length > 0 && entry[length - 1] == '/') {
            if (platform::PathExists(path)) RemoveTree(path);
            continue;
        }
        // A file below a folder is deleted from that real folder only, never through a link there.
        platform::HeldFolder parent;
        std::size_t folderLength = FolderPartLength(entry);
        char sub[kPathBufferSize];
        if (folderLength > 0 && (!FolderOfEntry(sub, folder, entry, folderLength) || !EnterFolder(sub, parent, &error)))
            continue;
        platform::DeleteOneFile(path);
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

// Every folder of entry below the install folder, made real from the top down and held in
// entered, so that no step creates or writes anything behind a link planted in the install
// folder, and none can be planted while its files are written.
bool PrepareEntryFolders(const char* folder, const char* entry, std::vector<platform::HeldFolder>& entered,
                         std::int32_t* error)
{
    entered.clear();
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
        platform::HeldFolder held;
        if (!EnterFolder(sub, held, error)) return false;
        entered.push_back(std::move(held));
    }
    return true;
}

} // namespace

void ExtractPayload(const char* folder, UnwrittenFiles& unwritten)
{
    // The install folder itself, and its parents, exist before anything goes into it.
    EnsureParentDirectories(folder);
    // Written only into the real folder at its name, held until the last file is written.
    platform::HeldFolder root;
    std::int32_t rootError = 0;
    bool rootHeld = EnterFolder(folder, root, &rootError);
    platform::ResourceFileReader reader; // one open of setup.exe and one buffer for every file
    const char* preparedFolder = nullptr; // the catalogue keeps each folder's files together
    std::size_t preparedLength = 0;
    std::vector<platform::HeldFolder> entered; // the folders of preparedFolder, held
    for (std::int32_t i = 0; i < PayloadCatalogue.count; ++i) {
        const char* entry = PayloadCatalogue.slots[i];
        char path[kPathBufferSize];
        std::int32_t error = 0;
        if (!JoinPath(path, folder, entry)) {
            unwritten.push_back({std::string(folder) + entry, ERROR_FILENAME_EXCED_RANGE});
            continue;
        }
        if (!rootHeld) {
            unwritten.push_back({path, rootError});
            continue;
        }
        std::size_t folderLength = FolderPartLength(entry);
        if (folderLength == 0) {
            entered.clear();
            preparedFolder = nullptr;
        }
        bool prepared = folderLength == 0 || (preparedFolder && folderLength == preparedLength &&
                                              std::strncmp(entry, preparedFolder, folderLength) == 0);
        if (!prepared) {
            if (!PrepareEntryFolders(folder, entry, entered, &error)) {
                unwritten.push_back({path, error});
                continue;
            }
            preparedFolder = entry;
            preparedLength = folderLength;
        }
        if (!WriteResourceToFile(static_cast<std::uint16_t>(kFirstPayloadResourceId + i), kPayloadResourceType,
                                 path, reader, &error))
            unwritten.push_back({path, error});
    }
}
