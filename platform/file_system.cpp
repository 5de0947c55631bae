/*
 * Thin wrappers around Win32 file, folder and volume calls. They turn BOOL results into bool and
 * own handles through UniqueHandle and UniqueFindHandle, so handles close on every return path.
 * Failures leave the failed call's last-error code for the caller, and WriteBlock sets one itself
 * after a short write. FlushFile reports each handle it flushes to the one process-wide watcher
 * installed by WatchFlushes.
 */
#include "platform/file_system.h"

#include <shlwapi.h>

namespace platform {

bool IsDirectory(const char* path) { return PathIsDirectoryA(path) != FALSE; }
bool PathExists(const char* path) { return PathFileExistsA(path) != FALSE; }
bool MakeDirectory(const char* path) { return CreateDirectoryA(path, nullptr) != FALSE; }
bool DeleteOneFile(const char* path) { return DeleteFileA(path) != FALSE; }
bool RemoveEmptyDirectory(const char* path) { return RemoveDirectoryA(path) != FALSE; }
bool SetCurrentFolder(const char* path) { return SetCurrentDirectoryA(path) != FALSE; }

bool GetCurrentFolder(char* buffer, std::uint32_t size)
{
    // When the buffer is too small, GetCurrentDirectoryA returns the size it needs, so n >= size
    // counts as failure.
    DWORD n = GetCurrentDirectoryA(size, buffer);
    return n != 0 && n < size;
}

std::uint32_t GetAttributes(const char* path) { return GetFileAttributesA(path); }

bool IsLink(std::uint32_t attributes)
{
    // INVALID_FILE_ATTRIBUTES has every bit set, including the reparse bit, so it has to be
    // excluded before the bit test.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

UniqueHandle CreateFileExclusive(const char* path)
{
    // CREATE_ALWAYS empties an existing file, and sharing 0 keeps every other opener out while the
    // handle lives.
    return UniqueHandle(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
}

bool WriteBlock(HANDLE file, const void* data, std::uint32_t size)
{
    DWORD written = 0;
    if (!WriteFile(file, data, size, &written, nullptr)) return false;
    if (written == size) return true;
    // Wine: a write that fills the drive succeeds with fewer bytes and no error code.
    SetLastError(ERROR_DISK_FULL);
    return false;
}

bool CreateEmptyFile(const char* path)
{
    // The handle closes at once: the call leaves an empty file, truncating any file already under
    // the name.
    UniqueHandle file(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(file);
}

UniqueHandle CreateSharedFileForWriting(const wchar_t* path, std::int32_t* error)
{
    UniqueHandle file(CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    // error is written only on failure and must then point somewhere.
    if (!file) *error = static_cast<std::int32_t>(GetLastError());
    return file;
}

bool ReadFileHead(const char* path, void* buffer, std::uint32_t size, std::uint32_t* read)
{
    UniqueHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD got = 0;
    // This is one read of at most size bytes, so a shorter file gives fewer. On failure *read is
    // left as it was.
    if (!ReadFile(file.Get(), buffer, size, &got, nullptr)) return false;
    *read = got;
    return true;
}

bool ListDirectory(const char* pattern, const std::function<void(const DirectoryEntry&)>& visit)
{
    WIN32_FIND_DATAA data;
    // With no match visit is never called. For a folder pattern, the entries it sees include "."
    // and "..".
    UniqueFindHandle find(FindFirstFileA(pattern, &data));
    if (!find) return false;
    do {
        visit(DirectoryEntry{data.cFileName, data.dwFileAttributes});
    } while (FindNextFileA(find.Get(), &data));
    return true;
}

bool GetVolumeFreeBytes(const char* root, std::uint64_t* freeBytes)
{
    ULARGE_INTEGER total = {};
    // The third out-parameter is the volume's total free bytes, whatever any per-user quota
    // allows.
    if (!GetDiskFreeSpaceExA(root, nullptr, nullptr, &total)) return false;
    *freeBytes = total.QuadPart;
    return true;
}

// MOVEFILE_COPY_ALLOWED lets the move cross volumes by copying and then deleting the source.
bool MoveName(const char* from, const char* to) { return MoveFileExA(from, to, MOVEFILE_COPY_ALLOWED) != FALSE; }

bool MayRename(const char* path)
{
    // Opening with DELETE access succeeds only when renaming is permitted and no open handle
    // refuses delete sharing. Backup semantics lets folders open too.
    UniqueHandle file(CreateFileA(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return static_cast<bool>(file);
}

// With no new name and MOVEFILE_DELAY_UNTIL_REBOOT, the file is queued for deletion at the next
// restart.
bool RemoveAtReboot(const char* path) { return MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE; }

// CreateHardLinkA takes the new name first; both names then refer to the same file data.
bool AddSecondName(const char* path, const char* newName) { return CreateHardLinkA(newName, path, nullptr) != FALSE; }

bool RenameOver(const char* from, const char* to) { return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != FALSE; }

namespace {

UniqueHandle OpenForAttributes(const char* path)
{
    // Attribute-only access with full sharing opens even files that others hold open. Backup
    // semantics admits folders.
    return UniqueHandle(CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

} // namespace

bool IsSameFile(const char* a, const char* b)
{
    UniqueHandle first = OpenForAttributes(a), second = OpenForAttributes(b);
    BY_HANDLE_FILE_INFORMATION one = {}, two = {};
    if (!first || !second || !GetFileInformationByHandle(first.Get(), &one) || !GetFileInformationByHandle(second.Get(), &two))
        return false;
    // Equal volume serial and file index mean one file, so two hard links to it compare equal.
    return one.dwVolumeSerialNumber == two.dwVolumeSerialNumber && one.nFileIndexHigh == two.nFileIndexHigh &&
           one.nFileIndexLow == two.nFileIndexLow;
}

bool IsEmptyFile(const char* path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    // A missing path or a folder gives false.
    return GetFileAttributesExA(path, GetFileExInfoStandard, &data) && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
           data.nFileSizeHigh == 0 && data.nFileSizeLow == 0;
}

bool SetAttributes(const char* path, std::uint32_t attributes) { return SetFileAttributesA(path, attributes) != FALSE; }

UniqueHandle CreateNewLogFile(const char* path)
{
    // CREATE_NEW fails when the name exists, so an earlier log is never overwritten. Others may
    // read it while it is written.
    return UniqueHandle(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool ReadUnsharedFile(const char* path, std::string* text)
{
    text->clear();
    // Sharing 0 fails while any other handle to the file is open.
    UniqueHandle file(CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) text->append(buffer, got);
    return true;
}

namespace {

FlushWatch flushWatch;

} // namespace

void WatchFlushes(FlushWatch watch) { flushWatch = std::move(watch); }

bool FlushFile(HANDLE file)
{
    // The watcher sees the handle before the flush itself.
    if (flushWatch) flushWatch(file);
    return FlushFileBuffers(file) != FALSE;
}

bool GetTempFolder(char* buffer, std::uint32_t size)
{
    // As with the current folder, n >= size means the buffer was too small for the path.
    DWORD n = GetTempPathA(size, buffer);
    return n != 0 && n < size;
}

bool CreateTempFile(const char* folder, const char* prefix, char* buffer)
{
    // With a unique value of zero, GetTempFileNameA makes a new name and creates the file empty.
    // buffer must hold MAX_PATH characters.
    return GetTempFileNameA(folder, prefix, 0, buffer) != 0;
}

} // namespace platform
