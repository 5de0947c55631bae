#include "wizard/folder_checks.h"

#include "engine/folder_rules.h"
#include "platform/file_system.h"

#include <windows.h>

#include <cstring>

FolderCheckOps EngineFolderOps()
{
    FolderCheckOps ops;
    ops.ensureParentDirectories = EnsureParentDirectories;
    ops.hasIllegalPathChars = HasIllegalPathChars;
    ops.freeSpaceMiB = GetFreeSpaceMiB;
    ops.pathExists = platform::PathExists;
    return ops;
}

namespace {

bool EnoughSpace(const char* path, const FolderCheckOps& ops)
{
    // Compared as a float, as the free space is read: exactly 22.0 passes.
    return !(ops.freeSpaceMiB(path) < kRequiredFreeSpaceMiB);
}

bool Refuse(const char* text, const FolderCheckOps& ops)
{
    ops.tell(text);
    return false;
}

} // namespace

bool CheckQuickInstall(bool agreed, const char* installDir, const FolderCheckOps& ops)
{
    if (!agreed) return Refuse(kAgreementMissingText, ops);
    if (!ops.ensureParentDirectories(installDir)) return Refuse(kDefaultFolderMissingText, ops);
    if (!EnoughSpace(installDir, ops)) return Refuse(kDiskSpaceText, ops);
    return true;
}

void ReadFolderText(const char* text, char (&installDir)[kPathBufferSize])
{
    std::size_t length = strnlen(text, kPathBufferSize - 1);
    std::memcpy(installDir, text, length);
    installDir[length] = '\0';
    if (length > 0 && installDir[length - 1] == '\\') installDir[length - 1] = '\0';
}

bool IsDriveRoot(const char* folder)
{
    if (folder[0] == '\0' || folder[1] != ':') return false;
    return folder[2] == '\0' || (folder[2] == '\\' && folder[3] == '\0');
}

bool CheckFolderOnNext(const char* installDir, const FolderCheckOps& ops)
{
    // Only a folder below a drive root: "D:\\" typed keeps one "\" and would be the root itself.
    bool form = std::strlen(installDir) >= 3 && installDir[1] == ':' && installDir[2] == '\\' &&
                !IsDriveRoot(installDir);
    if (!form || !ops.ensureParentDirectories(installDir)) return Refuse(kFolderMissingText, ops);
    if (ops.hasIllegalPathChars(installDir)) return Refuse(kIllegalCharsText, ops);
    if (!EnoughSpace(installDir, ops)) return Refuse(kDiskSpaceText, ops);
    if (ops.pathExists(installDir) && ops.ask(kOverwriteQuestionText) == IDNO) return false;
    return true;
}

bool CheckFolderOnEnter(const char* installDir, const FolderCheckOps& ops)
{
    // A drive root exists, so it would be offered for overwriting first; it is refused before that.
    if (IsDriveRoot(installDir)) return Refuse(kIllegalFolderText, ops);
    if (ops.pathExists(installDir) && ops.ask(kOverwriteQuestionOnEnterText) == IDNO) return false;
    if (installDir[0] == '\0' || !ops.ensureParentDirectories(installDir)) return Refuse(kIllegalFolderText, ops);
    if (!EnoughSpace(installDir, ops)) return Refuse(kDiskSpaceText, ops);
    return true;
}

bool ComposeBrowsedFolder(const char* picked, const char* leafName, char (&out)[kPathBufferSize])
{
    const char* leaf = leafName[0] != '\0' ? leafName : kFallbackLeafName;
    std::size_t pickedLength = std::strlen(picked);
    bool needsSeparator = pickedLength == 0 || picked[pickedLength - 1] != '\\';
    std::size_t total = pickedLength + (needsSeparator ? 1 : 0) + std::strlen(leaf);
    if (total > kPathBufferSize - 1) return false;
    char composed[kPathBufferSize];
    std::memcpy(composed, picked, pickedLength);
    std::size_t at = pickedLength;
    if (needsSeparator) composed[at++] = '\\';
    std::memcpy(composed + at, leaf, std::strlen(leaf) + 1);
    std::memcpy(out, composed, total + 1);
    return true;
}
