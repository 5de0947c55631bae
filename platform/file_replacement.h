// A file written as a new file of its own. Whatever stands under the name before (a symbolic
// link, a hard link to a file elsewhere, an older file) is never opened for writing: a free
// name is created afresh, a taken one is replaced by renaming a new file beside it over it,
// which swaps the name itself and leaves whatever the old name pointed at as it was.
#pragma once

#include "platform/unique_owner.h"

#include <cstdint>

namespace platform {

class FileReplacement {
public:
    FileReplacement() = default;
    ~FileReplacement() { Abandon(); }
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // A new, empty file to write, shared as sharing says. False, with Error() set and the name
    // left as it was, when the name is a folder or a read-only file, or nothing can be created.
    enum class Sharing { None, All };
    bool Open(const char* path, Sharing sharing);
    HANDLE Handle() const { return file_.Get(); }
    // Puts the written file under the name. False, with Error() set, the new file removed and
    // the old one kept, when the name cannot be taken over (a file held open, for instance).
    // With keptOpen, a file written under its own name stays open there, for the caller to flush
    // later; one that takes over a name is flushed before it does, and *keptOpen stays empty.
    bool Commit(UniqueHandle* keptOpen = nullptr);
    // Removes what was written; an old file under the name stays as it was.
    void Abandon();
    // The last-error code of the step that failed.
    std::int32_t Error() const { return error_; }

private:
    bool Fail();
    UniqueHandle file_;
    char path_[260] = {};
    char written_[260] = {}; // the file being written: path_ itself, or a new name beside it
    std::int32_t error_ = 0;
};

// Removes the name path without ever following it: a fresh file is renamed over it (which
// replaces a link itself, not what it points at) and then deleted. A read-only file loses its
// read-only mark first. False, with the last-error code set, when the name stays.
// Wine: DeleteFile on a link to a file deletes its target, so no name is deleted directly.
bool RemoveFileName(const char* path);

} // namespace platform
