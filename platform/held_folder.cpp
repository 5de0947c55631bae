#include "platform/held_folder.h"

#include "platform/text_conversion.h"

#include <sddl.h>

#include <cwchar>
#include <string>
#include <vector>

namespace platform {

namespace {

// The DACL of Program Files: Administrators and SYSTEM full control, Users read and execute
// (0x1200a9: FILE_GENERIC_READ | FILE_GENERIC_EXECUTE), each inherited by everything below;
// protected ("P"), so that no writable entry of the parent (C:\ gives Authenticated Users
// Modify) is inherited.
constexpr char kProtectedFolderSecurity[] = "D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

// The data access (FILE_LIST_DIRECTORY) matters: Windows, and Wine, apply sharing only to
// handles that have some, so a handle with attribute access alone would hold nothing.
constexpr DWORD kHoldAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

// The path with any "\\?\" prefix and trailing separators left out, as [begin, end).
void Bare(const wchar_t* path, const wchar_t** begin, const wchar_t** end)
{
    if (std::wcsncmp(path, L"\\\\?\\", 4) == 0) path += 4;
    const wchar_t* last = path + std::wcslen(path);
    while (last - path > 3 && (last[-1] == L'\\' || last[-1] == L'/')) --last;
    *begin = path;
    *end = last;
}

std::wstring FinalPath(HANDLE folder)
{
    std::vector<wchar_t> buffer(MAX_PATH + 8);
    for (;;) {
        DWORD n = GetFinalPathNameByHandleW(folder, buffer.data(), static_cast<DWORD>(buffer.size()),
                                            FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return {};
        if (n < buffer.size()) return std::wstring(buffer.data(), n);
        buffer.resize(n + 1);
    }
}

// The given path made absolute, with its long names (a short "PROGRA~1" names the same folder).
std::wstring LongFullPath(const wchar_t* path)
{
    wchar_t full[MAX_PATH * 2];
    DWORD n = GetFullPathNameW(path, MAX_PATH * 2, full, nullptr);
    if (n == 0 || n >= MAX_PATH * 2) return path;
    wchar_t longer[MAX_PATH * 2];
    n = GetLongPathNameW(full, longer, MAX_PATH * 2);
    return n == 0 || n >= MAX_PATH * 2 ? std::wstring(full) : std::wstring(longer);
}

bool IsReparsePoint(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

} // namespace

bool SameFolderPath(const wchar_t* a, const wchar_t* b)
{
    const wchar_t *aBegin, *aEnd, *bBegin, *bEnd;
    Bare(a, &aBegin, &aEnd);
    Bare(b, &bBegin, &bEnd);
    if (aEnd - aBegin != bEnd - bBegin) return false;
    for (; aBegin != aEnd; ++aBegin, ++bBegin) {
        wchar_t x = *aBegin == L'/' ? L'\\' : *aBegin;
        wchar_t y = *bBegin == L'/' ? L'\\' : *bBegin;
        if (x == y) continue;
        // File names compare without case as the system folds it, one UTF-16 unit at a time.
        if (CompareStringOrdinal(&x, 1, &y, 1, TRUE) != CSTR_EQUAL) return false;
    }
    return true;
}

HeldFolder::Result HeldFolder::Open(const char* path)
{
    Release();
    wchar_t wide[MAX_PATH];
    if (!AnsiToWide(path, wide, MAX_PATH)) return Result::Error;
    // "D:\mv\" names D:\mv, and its attributes must be those of the name, not of a link's target.
    std::size_t length = std::wcslen(wide);
    while (length > 3 && (wide[length - 1] == L'\\' || wide[length - 1] == L'/')) wide[--length] = L'\0';
    UniqueHandle folder(CreateFileW(wide, kHoldAccess, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!folder) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Result::Missing : Result::Error;
    }
    FILE_ATTRIBUTE_TAG_INFO tag = {};
    if (!GetFileInformationByHandleEx(folder.Get(), FileAttributeTagInfo, &tag, sizeof tag)) return Result::Error;
    if (IsReparsePoint(tag.FileAttributes)) return Result::Link;
    if (!(tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return Result::NotFolder;
    std::wstring final = FinalPath(folder.Get());
    if (final.empty()) return Result::Error;
    if (!SameFolderPath(final.c_str(), LongFullPath(wide).c_str())) {
        // Wine: FILE_FLAG_OPEN_REPARSE_POINT still follows a link to a folder; only the name shows it.
        return IsReparsePoint(GetFileAttributesW(wide)) ? Result::Link : Result::Moved;
    }
    handle_ = std::move(folder);
    return Result::Held;
}

bool MakeProtectedDirectory(const char* path)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(kProtectedFolderSecurity, SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return false;
    UniqueLocalMemory owned(descriptor);
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    return CreateDirectoryA(path, &attributes) != FALSE;
}

} // namespace platform
