#include "engine/payload.h"

#include "engine/file_helpers.h"
#include "engine/folder_rules.h"
#include "engine/held_install_folder.h"
#include "engine/install_transaction.h"
#include "engine/path_text.h"
#include "platform/file_system.h"
#include "platform/resource_file.h"
#include "platform/text_conversion.h"

#include <cstring>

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

bool IsReadOnlyFile(std::uint32_t attributes)
{
    return (attributes & FILE_ATTRIBUTE_READONLY) && !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

// What clearing path, a folder of the cleanup list, changes: every entry set aside, from the
// bottom up, each emptied folder removed. As deleting would: a read-only file stays; so does a
// link to a folder, which is never entered.
void PlanClearing(const std::string& path, std::vector<FolderChange>& changes)
{
    std::uint32_t attributes = platform::GetAttributes(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return; // a link stays, never entered
    std::vector<std::pair<std::string, std::uint32_t>> entries;
    platform::ListDirectory((path + "\\*").c_str(), [&](const platform::DirectoryEntry& entry) {
        if (std::strcmp(entry.name, ".") != 0 && std::strcmp(entry.name, "..") != 0)
            entries.emplace_back(path + "\\" + entry.name, entry.attributes);
    });
    for (const auto& [entryPath, entryAttributes] : entries) {
        if ((entryAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(entryAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            PlanClearing(entryPath, changes);
        else if (!(entryAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsReadOnlyFile(entryAttributes))
            changes.push_back({FolderChange::Kind::SetAside, entryPath, {}});
    }
    changes.push_back({FolderChange::Kind::RemoveFolder, path, {}});
}

std::string BackslashEntry(const char* entry)
{
    std::string text = entry;
    for (char& c : text)
        if (c == '/') c = '\\';
    return text;
}

std::size_t FolderPartLength(const char* entry)
{
    const char* last = std::strrchr(entry, '/');
    return last ? static_cast<std::size_t>(last - entry + 1) : 0;
}

} // namespace

bool DeleteCleanupList(const char* folder, InstallTransaction& tx)
{
    std::vector<FolderChange> changes;
    // A listed file below a listed folder is set aside only from that real folder, held until the
    // changes are made: never through a link there (Wine cannot remove one to a folder).
    std::vector<platform::HeldFolder> entered;
    for (std::int32_t i = 0; i < CleanupList.count; ++i) {
        const char* entry = CleanupList.slots[i];
        if (entry[0] == '/') ++entry;
        std::string path = std::string(folder) + "\\" + BackslashEntry(entry);
        if (!path.empty() && path.back() == '\\') {
            path.pop_back();
            PlanClearing(path, changes);
            continue;
        }
        if (std::size_t folderPart = FolderPartLength(entry); folderPart > 0) {
            platform::HeldFolder parent;
            std::int32_t error = 0;
            std::string sub = std::string(folder) + "\\" + BackslashEntry(entry).substr(0, folderPart - 1);
            bool cleared = false; // the folder is cleared whole already: its files go with it
            for (const FolderChange& change : changes)
                cleared = cleared || (change.kind == FolderChange::Kind::RemoveFolder && change.path == sub);
            if (cleared || !EnterFolder(sub.c_str(), parent, &error)) continue;
            entered.push_back(std::move(parent));
        }
        std::uint32_t attributes = platform::GetAttributes(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) && !IsReadOnlyFile(attributes))
            changes.push_back({FolderChange::Kind::SetAside, path, {}});
    }
    return tx.Apply(changes, false);
}

bool ExtractPayload(const char* folder, UnwrittenFiles& unwritten)
{
    platform::ResourceFileReader reader; // one open of setup.exe and one buffer for every file
    const char* preparedFolder = nullptr; // the catalogue keeps each folder's files together
    std::size_t preparedLength = 0;
    for (std::int32_t i = 0; i < PayloadCatalogue.count; ++i) {
        const char* entry = PayloadCatalogue.slots[i];
        char path[kPathBufferSize];
        std::int32_t error = 0;
        if (!JoinPath(path, folder, entry)) {
            unwritten.push_back({std::string(folder) + entry, ERROR_FILENAME_EXCED_RANGE});
            return false;
        }
        std::size_t folderLength = FolderPartLength(entry);
        bool prepared = folderLength == 0 || (preparedFolder && folderLength == preparedLength &&
                                              std::strncmp(entry, preparedFolder, folderLength) == 0);
        if (!prepared) {
            if (!PrepareEntryFolders(folder, entry, &error)) {
                unwritten.push_back({path, error});
                return false;
            }
            preparedFolder = entry;
            preparedLength = folderLength;
        }
        if (!WriteResourceToFile(static_cast<std::uint16_t>(kFirstPayloadResourceId + i), kPayloadResourceType,
                                 path, reader, &error)) {
            unwritten.push_back({path, error});
            return false;
        }
    }
    return true;
}

bool StagePayload(const char* folder, InstallTransaction& tx, UnwrittenFiles& unwritten)
{
    std::string staging = tx.StagingFolder() + "\\";
    char slash[kPathBufferSize];
    char backslashCopy[kPathBufferSize];
    bool extracted = CopyPath(slash, staging.c_str()) && ToSlashForm(slash, backslashCopy) && ExtractPayload(slash, unwritten);
    if (extracted) return tx.MarkStaged();
    // The log names the file by where it was to go, not by the staging folder.
    std::string failed = unwritten.empty() ? std::string() : unwritten.back().path;
    std::size_t stagingLength = std::strlen(slash);
    if (failed.compare(0, stagingLength, slash) == 0) unwritten.back().path = std::string(folder) + "\\" + failed.substr(stagingLength);
    if (unwritten.empty()) unwritten.push_back({std::string(folder), ERROR_FILENAME_EXCED_RANGE});
    return false;
}

bool PlacePayload(const char* folder, InstallTransaction& tx, UnwrittenFiles& unwritten)
{
    std::vector<FolderChange> changes;
    std::vector<std::string> foldersReady;
    std::vector<platform::HeldFolder> entered;
    for (std::int32_t i = 0; i < PayloadCatalogue.count; ++i) {
        const std::string entry = BackslashEntry(PayloadCatalogue.slots[i]);
        const std::string path = std::string(folder) + "\\" + entry;
        // Each folder of the entry a real one, from the top down: a link under its name (never
        // entered) or a file there fails the install.
        for (std::size_t at = entry.find('\\'); at != std::string::npos; at = entry.find('\\', at + 1)) {
            std::string sub = std::string(folder) + "\\" + entry.substr(0, at);
            bool ready = false;
            for (const auto& done : foldersReady) ready = ready || done == sub;
            if (ready) continue;
            std::uint32_t attributes = platform::GetAttributes(sub.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES) {
                changes.push_back({FolderChange::Kind::MakeFolder, sub, {}});
            } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                unwritten.push_back({path, (attributes & FILE_ATTRIBUTE_DIRECTORY) ? kStoppedOnLink : ERROR_DIRECTORY});
                return false;
            } else {
                // An existing folder is held until the files are in place: nobody swaps it for a link.
                platform::HeldFolder held;
                std::int32_t error = 0;
                if (!EnterFolder(sub.c_str(), held, &error)) {
                    unwritten.push_back({path, error});
                    return false;
                }
                entered.push_back(std::move(held));
            }
            foldersReady.push_back(sub);
        }
        changes.push_back({FolderChange::Kind::Place, path, tx.StagingFolder() + "\\" + entry});
    }
    UnwrittenFile failed;
    if (tx.Apply(changes, true, &failed)) return true;
    unwritten.push_back(failed);
    return false;
}
