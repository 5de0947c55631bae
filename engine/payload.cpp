#include "engine/payload.h"

#include "engine/file_helpers.h"
#include "engine/held_install_folder.h"
#include "engine/install_transaction.h"
#include "platform/file_system.h"
#include "platform/path_chars.h"
#include "platform/resource_file.h"
#include "platform/text_conversion.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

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

// entry: the text of a path table's slot (or from within it), which ends inside the slot.
std::string BackslashEntry(const char* entry)
{
    std::string text(entry, strnlen(entry, kPathSlotSize));
    platform::ReplaceSeparators(text, '/', '\\');
    return text;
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
        if (platform::EndsWithSeparator(path.c_str(), "\\")) {
            path.pop_back();
            PlanClearing(path, changes);
            continue;
        }
        if (std::size_t last = platform::LastSeparator(entry, "/"); last != platform::kNoSeparator) {
            std::size_t folderPart = last + 1;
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

std::string StagedName(std::int32_t i)
{
    char name[8];
    std::snprintf(name, sizeof name, "%03d", static_cast<int>(i));
    return name;
}

bool ExtractPayload(const char* folder, UnwrittenFiles& unwritten, std::int32_t count)
{
    platform::ResourceFileReader reader; // one open of setup.exe and one buffer for every file
    // Each file stays open until all are written, then each is flushed: the disk writes one back
    // while the next is written, and no file is let go before it is on the disk.
    std::vector<UniqueHandle> written;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string path = std::string(folder) + "\\" + StagedName(i);
        std::int32_t error = 0;
        UniqueHandle file;
        if (!WriteResourceToFile(static_cast<std::uint16_t>(kFirstPayloadResourceId + i), kPayloadResourceType,
                                 path.c_str(), reader, &error, &file)) {
            unwritten.push_back({path, error});
            return false;
        }
        written.push_back(std::move(file));
    }
    for (std::int32_t i = 0; i < count; ++i) {
        if (!platform::FlushFile(written[static_cast<std::size_t>(i)].Get())) {
            unwritten.push_back({std::string(folder) + "\\" + StagedName(i), platform::LastErrorCode()});
            return false;
        }
    }
    return true;
}

bool StagePayload(const char* folder, InstallTransaction& tx, UnwrittenFiles& unwritten, std::int32_t count)
{
    if (ExtractPayload(tx.StagingFolder().c_str(), unwritten, count)) return tx.MarkStaged();
    // The log names the file by where it was to go, not by its staged name.
    for (std::int32_t i = 0; i < count && i < kPayloadFileCount; ++i)
        if (!unwritten.empty() && unwritten.back().path == tx.StagingFolder() + "\\" + StagedName(i))
            unwritten.back().path = std::string(folder) + "\\" + BackslashEntry(PayloadCatalogue.slots[i]);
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
        for (std::size_t at = platform::FindSeparator(entry.c_str(), 0, "\\"); at != platform::kNoSeparator;
             at = platform::FindSeparator(entry.c_str(), at + 1, "\\")) {
            std::string sub = std::string(folder) + "\\" + entry.substr(0, at);
            bool ready = false;
            for (const auto& done : foldersReady) ready = ready || done == sub;
            if (ready) continue;
            std::uint32_t attributes = platform::GetAttributes(sub.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES) {
                changes.push_back({FolderChange::Kind::MakeFolder, sub, {}});
            } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                unwritten.push_back({path, (attributes & FILE_ATTRIBUTE_DIRECTORY) ? platform::kStoppedOnLink : ERROR_DIRECTORY});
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
        changes.push_back({FolderChange::Kind::Place, path, tx.StagingFolder() + "\\" + StagedName(i)});
    }
    UnwrittenFile failed;
    if (tx.Apply(changes, true, &failed)) return true;
    unwritten.push_back(failed);
    return false;
}
