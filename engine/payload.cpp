#include "engine/payload.h"

#include "engine/file_helpers.h"
#include "engine/folder_rules.h"
#include "engine/path_text.h"
#include "platform/file_system.h"
#include "platform/resource_file.h"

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

void ExtractPayload(const char* folder)
{
    platform::ResourceFileReader reader;
    // The catalogue lists each folder's files together: a folder is checked, and made, for the
    // first of them only.
    char made[kPathBufferSize] = {};
    for (std::int32_t i = 0; i < PayloadCatalogue.count; ++i) {
        char path[kPathBufferSize];
        if (!JoinPath(path, folder, PayloadCatalogue.slots[i])) continue;
        if (!InSameFolder(path, made)) {
            made[0] = '\0';
            if (EnsureParentDirectories(path)) CopyPath(made, path);
        }
        WriteResourceToFile(static_cast<std::uint16_t>(kFirstPayloadResourceId + i), kPayloadResourceType, path, reader);
    }
}
