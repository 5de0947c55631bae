// A folder held open while the install works in it, so that the name it was checked under keeps
// naming it: nobody can rename, delete or replace it with a link until it is released.
#pragma once

#include "platform/unique_owner.h"

namespace platform {

// A folder opened with FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT and kept
// open without FILE_SHARE_DELETE, so that nobody can rename, delete or replace it while held.
class HeldFolder {
public:
    enum class Result { Held, Missing, Link, NotFolder, Moved, Error };

    HeldFolder() = default;
    HeldFolder(HeldFolder&&) noexcept = default;
    HeldFolder& operator=(HeldFolder&&) noexcept = default;

    // Opens and checks path (ANSI) through the handle: a folder, no reparse point, and its final
    // path the one given. Held keeps it open; any other result leaves nothing held. Moved: what
    // the name leads to is another folder (a link or a renamed folder higher up).
    Result Open(const char* path);
    bool IsHeld() const { return static_cast<bool>(handle_); }
    void Release() { handle_.Reset(); }

private:
    UniqueHandle handle_;
};

// True when a and b (UTF-16) name the same path as Windows compares them: case-insensitive,
// with or without the "\\?\" prefix, either separator, and a trailing separator or none.
bool SameFolderPath(const wchar_t* a, const wchar_t* b);

// Creates path as a new folder (fails if anything stands there) whose DACL is the protected one
// of Program Files: Administrators and SYSTEM full control, Users read & execute, not inherited
// writable ACEs. False with the last error otherwise.
bool MakeProtectedDirectory(const char* path);

} // namespace platform
