#include "platform/file_replacement.h"

#include "platform/file_system.h"
#include "platform/path_chars.h"

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

constexpr int kSideNameTries = 100;

HANDLE CreateNew(const char* path, FileReplacement::Sharing sharing)
{
    DWORD share = sharing == FileReplacement::Sharing::All ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0;
    // CREATE_NEW never opens what stands under the name, a link included, dangling or not.
    return CreateFileA(path, GENERIC_WRITE, share, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool CopyName(char (&out)[260], const char* text)
{
    std::size_t length = std::strlen(text);
    if (length >= sizeof out) return false;
    std::memcpy(out, text, length + 1);
    return true;
}

} // namespace

bool FileReplacement::Fail()
{
    error_ = static_cast<std::int32_t>(GetLastError());
    return false;
}

bool FileReplacement::Open(const char* path, Sharing sharing)
{
    Abandon();
    error_ = 0;
    if (!CopyName(path_, path)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return Fail();
    }
    DWORD attributes = GetFileAttributesA(path);
    bool link = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    if (attributes != INVALID_FILE_ATTRIBUTES && !link) {
        // Kept as they are: a folder under the name, and a file its owner made read-only.
        if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return Fail();
        }
    }
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        file_.Reset(CreateNew(path, sharing));
        if (file_) return CopyName(written_, path);
        // Something under the name after all (a dangling link, or one made just now): replaced.
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return Fail();
    }
    // A new name in the same folder, so that the rename stays on one volume.
    std::size_t slash = LastSeparator(path);
    std::size_t folderLength = slash != kNoSeparator ? slash + 1 : 0;
    for (int i = 0; i < kSideNameTries; ++i) {
        char side[260];
        int n = std::snprintf(side, sizeof side, "%.*s~mvnew%02d.tmp", static_cast<int>(folderLength), path, i);
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof side) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return Fail();
        }
        file_.Reset(CreateNew(side, sharing));
        if (file_) return CopyName(written_, side);
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return Fail();
    }
    return Fail();
}

bool FileReplacement::Commit(UniqueHandle* keptOpen)
{
    if (!file_) return false;
    if (std::strcmp(written_, path_) == 0) {
        if (keptOpen) *keptOpen = std::move(file_);
        file_.Reset();
        written_[0] = '\0';
        return true;
    }
    // Whole on the disk before it takes the name of a file that was.
    if (keptOpen && !FlushFile(file_.Get())) {
        Fail();
        Abandon();
        return false;
    }
    file_.Reset();
    // Renaming over the name replaces the directory entry: a link is replaced, never followed.
    if (MoveFileExA(written_, path_, MOVEFILE_REPLACE_EXISTING)) {
        written_[0] = '\0';
        return true;
    }
    Fail();
    DeleteFileA(written_);
    written_[0] = '\0';
    return false;
}

void FileReplacement::Abandon()
{
    file_.Reset();
    if (written_[0] != '\0') DeleteFileA(written_);
    written_[0] = '\0';
}

bool RemoveFileName(const char* path)
{
    // A side name beside it, made by us; the side file takes the name over and is deleted.
    char side[260];
    std::size_t slash = LastSeparator(path, "\\");
    std::size_t folderLength = slash != kNoSeparator ? slash + 1 : 0;
    for (int i = 0; i < kSideNameTries; ++i) {
        int n = std::snprintf(side, sizeof side, "%.*s~mvdel%02d.tmp", static_cast<int>(folderLength), path, i);
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof side) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return false;
        }
        UniqueHandle file(CreateNew(side, FileReplacement::Sharing::None));
        if (file) break;
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return false;
        side[0] = '\0';
    }
    if (side[0] == '\0') return false;
    bool renamed = MoveFileExA(side, path, MOVEFILE_REPLACE_EXISTING) != FALSE;
    if (!renamed && GetLastError() == ERROR_ACCESS_DENIED) {
        DWORD attributes = GetFileAttributesA(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
            !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
            SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY))
            renamed = MoveFileExA(side, path, MOVEFILE_REPLACE_EXISTING) != FALSE;
    }
    if (!renamed) {
        DWORD error = GetLastError();
        DeleteFileA(side);
        SetLastError(error);
        return false;
    }
    return DeleteFileA(path) != FALSE;
}

} // namespace platform
