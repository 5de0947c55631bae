#include "engine/file_helpers.h"

#include "engine/held_install_folder.h"
#include "engine/path_text.h"
#include "platform/file_replacement.h"
#include "platform/file_system.h"
#include "platform/path_chars.h"
#include "platform/process.h"
#include "platform/resources.h"
#include "platform/text_conversion.h"

#include <cstring>

namespace {

// A link to a folder goes with RemoveDirectory, a link to a file with DeleteFile; neither
// touches what the link points at.
// Wine: neither call can delete a link to a folder, which then stays, still not entered.
void RemoveLink(const char* path)
{
    if (!platform::RemoveEmptyDirectory(path)) platform::DeleteOneFile(path);
}

} // namespace

bool WriteResourceToFile(std::uint16_t id, const char* type, const char* path, std::int32_t* error)
{
    platform::ResourceFileReader reader;
    return WriteResourceToFile(id, type, path, reader, error);
}

bool WriteResourceToFile(std::uint16_t id, const char* type, const char* path, platform::ResourceFileReader& reader,
                         std::int32_t* error, UniqueHandle* keptOpen)
{
    std::int32_t ignored = 0;
    if (!error) error = &ignored;
    *error = 0;
    platform::ResourceBytes bytes;
    if (!platform::FindOwnResource(id, type, &bytes)) {
        *error = ERROR_RESOURCE_NAME_NOT_FOUND;
        return false;
    }
    // Never written through what stands under the name: a link there is replaced, not followed.
    platform::FileReplacement file;
    if (!file.Open(path, platform::FileReplacement::Sharing::None)) {
        *error = file.Error();
        return false;
    }
    // A write cut short (a full drive) would leave a file that looks installed but is not whole:
    // it is removed, and an older file under the name stays as it was.
    if (!reader.WriteTo(bytes, file.Handle())) {
        *error = platform::LastErrorCode();
        return false;
    }
    if (file.Commit(keptOpen)) return true;
    *error = file.Error();
    return false;
}

void RemoveTree(const char* dir)
{
    char bare[kPathBufferSize];
    if (!CopyPath(bare, dir)) return;
    std::size_t length = std::strlen(bare);
    while (length > 3 && platform::EndsWithSeparator(bare)) bare[--length] = '\0';
    // Listed and emptied only while held: it cannot be swapped for a link meanwhile, and a link
    // at the name is removed itself, never entered.
    platform::HeldFolder held;
    switch (held.Open(bare)) {
    case platform::HeldFolder::Result::Held: break;
    case platform::HeldFolder::Result::Link: RemoveLink(bare); return;
    default: return; // nothing there, a file, or a folder reached through a link elsewhere
    }

    char prefix[kPathBufferSize];
    char pattern[kPathBufferSize];
    if (!JoinPath(prefix, bare, "/") || !JoinPath(pattern, prefix, "*.*")) return;
    platform::ListDirectory(pattern, [&](const platform::DirectoryEntry& entry) {
        if (std::strcmp(entry.name, ".") == 0 || std::strcmp(entry.name, "..") == 0) return;
        char path[kPathBufferSize];
        if (!JoinPath(path, prefix, entry.name)) return; // too deep to name whole: left alone
        if (platform::IsLink(entry.attributes))
            RemoveLink(path);
        else if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY)
            RemoveTree(path);
        else
            platform::DeleteOneFile(path);
    });
    // Neither this process's hold nor its current folder may keep the emptied folder.
    held.Release();
    platform::SetCurrentFolder("C:");
    platform::RemoveEmptyDirectory(bare);
}

void RunAndWait(const char* commandLine)
{
    UniqueHandle process = platform::StartInNewConsole(commandLine);
    if (process) platform::WaitForProcess(process.Get(), kProgramWaitMs);
}
