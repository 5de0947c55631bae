/*
 * Implements the install-folder checks against a table of operations, so every test goes through
 * ops. Each check runs its tests in a fixed order and stops at the first failure, showing one
 * message through Refuse, which always returns false. A "no" to the overwrite question returns
 * false with no message. EngineFolderOps fills in the engine's rules and leaves tell and ask for
 * the page. ReadFolderText and ComposeBrowsedFolder copy into kPathBufferSize buffers only after
 * measuring the result.
 */
#include "wizard/folder_checks.h"

#include "engine/folder_rules.h"
#include "engine/install_target.h"
#include "platform/file_system.h"
#include "platform/path_chars.h"

#include <windows.h>

#include <cstring>

FolderCheckOps EngineFolderOps()
{
    FolderCheckOps ops;
    ops.isInstallTarget = IsInstallTarget;
    ops.ensureParentDirectories = EnsureParentDirectories;
    ops.hasIllegalPathChars = HasIllegalPathChars;
    ops.freeSpaceMiB = GetFreeSpaceMiB;
    ops.pathExists = platform::PathExists;
    return ops;
}

namespace {

// A NaN from freeSpaceMiB also passes, since any comparison with NaN is false.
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
    if (!ops.isInstallTarget(installDir) || !ops.ensureParentDirectories(installDir))
        return Refuse(kDefaultFolderMissingText, ops);
    if (!EnoughSpace(installDir, ops)) return Refuse(kDiskSpaceText, ops);
    return true;
}

bool ReadFolderText(const char* text, char (&folder)[kPathBufferSize])
{
    // strnlen reads at most kPathBufferSize bytes. A length of kPathBufferSize means there is no
    // room for the terminator, so the text is refused.
    std::size_t length = strnlen(text, kPathBufferSize);
    if (length > kPathBufferSize - 1) return false;
    std::memcpy(folder, text, length);
    folder[length] = '\0';
    // Only one separator is dropped: "C:\a\\" becomes "C:\a\", and a text of just "\" becomes an
    // empty folder.
    if (platform::EndsWithSeparator(folder, "\\")) folder[length - 1] = '\0';
    return true;
}

bool CheckFolderOnNext(const char* folder, const FolderCheckOps& ops)
{
    if (!ops.isInstallTarget(folder) || !ops.ensureParentDirectories(folder)) return Refuse(kFolderMissingText, ops);
    if (ops.hasIllegalPathChars(folder)) return Refuse(kIllegalCharsText, ops);
    if (!EnoughSpace(folder, ops)) return Refuse(kDiskSpaceText, ops);
    // Any answer other than IDNO lets the install go on.
    if (ops.pathExists(folder) && ops.ask(kOverwriteQuestionText) == IDNO) return false;
    return true;
}

bool CheckFolderOnEnter(const char* folder, const FolderCheckOps& ops)
{
    // A drive root exists, so it would be offered for overwriting first; it is refused before that.
    if (!ops.isInstallTarget(folder)) return Refuse(kIllegalFolderText, ops);
    // Unlike Next, this asks about overwriting before the parents are made, and it never checks
    // characters.
    if (ops.pathExists(folder) && ops.ask(kOverwriteQuestionOnEnterText) == IDNO) return false;
    if (!ops.ensureParentDirectories(folder)) return Refuse(kIllegalFolderText, ops);
    if (!EnoughSpace(folder, ops)) return Refuse(kDiskSpaceText, ops);
    return true;
}

bool ComposeBrowsedFolder(const char* picked, const char* leafName, char (&out)[kPathBufferSize])
{
    // "D:\Games" with an empty leafName gives "D:\Games\movani"; "D:\" gives "D:\movani", with no
    // doubled separator.
    const char* leaf = leafName[0] != '\0' ? leafName : kFallbackLeafName;
    std::size_t pickedLength = std::strlen(picked);
    bool needsSeparator = !platform::EndsWithSeparator(picked, "\\");
    std::size_t total = pickedLength + (needsSeparator ? 1 : 0) + std::strlen(leaf);
    // total leaves out the terminator, so at most kPathBufferSize - 1 characters pass. Building in
    // composed keeps out as it was on refusal.
    if (total > kPathBufferSize - 1) return false;
    char composed[kPathBufferSize];
    std::memcpy(composed, picked, pickedLength);
    std::size_t at = pickedLength;
    if (needsSeparator) composed[at++] = '\\';
    std::memcpy(composed + at, leaf, std::strlen(leaf) + 1);
    // total + 1 also copies the terminator that the leaf's copy brought.
    std::memcpy(out, composed, total + 1);
    return true;
}

bool AcceptBrowsedFolder(const char* picked, const char* leafName, char (&out)[kPathBufferSize],
                         const FolderCheckOps& ops)
{
    char composed[kPathBufferSize];
    if (!ComposeBrowsedFolder(picked, leafName, composed) || !ops.isInstallTarget(composed))
        return Refuse(kIllegalFolderText, ops);
    std::memcpy(out, composed, sizeof composed);
    return true;
}
