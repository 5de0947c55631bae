/*
 * Decides on and reshapes the install folder text, mostly installState.installDir.
 * ResolveInstallDir works on a copy: it expands a leading "{VARIABLE}" through the environment and
 * puts the current folder in front of a path without a drive. It writes the result back only when
 * every step fits. IsInstallableFolder and HasIllegalPathChars judge a folder text,
 * GetFreeSpaceMiB measures its drive, and EnsureParentDirectories makes the folders above a path.
 * ToSlashForm and ToBackslashForm switch between the two separator forms, and their overloads
 * without a folder act on installState.installDir.
 */
#include "engine/folder_rules.h"

#include "engine/edition.h"
#include "engine/payload.h"
#include "engine/path_text.h"
#include "engine/registration.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/held_folder.h"
#include "platform/path_chars.h"
#include "platform/registry.h"

#include <cstring>

namespace {

// Replaces the whole text, rest included, when the placeholder's variable is missing or empty.
const char kFallbackInstallDir[] = "C:\\program files\\movani";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// "{NAME}\rest" -> value of NAME + "\" + rest; false when it does not fit.
bool ExpandPlaceholder(char (&dir)[kPathBufferSize])
{
    // Called only when dir starts with "{", so the name runs from the second character up to the
    // first "}". For "{PROGRAMFILES}\leaf" with the variable set to "C:\Program Files", the result
    // is "C:\Program Files\leaf".
    const char* close = std::strchr(dir, '}');
    if (!close) return true; // no placeholder to expand: the text is taken as it is
    char name[kPathBufferSize] = {};
    std::memcpy(name, dir + 1, static_cast<std::size_t>(close - dir - 1));
    // The character after "}" is skipped as the separator that follows the name; with nothing
    // after "}", rest is empty.
    const char* rest = close[1] != '\0' ? close + 2 : close + 1;

    char value[kPathBufferSize] = {};
    std::uint32_t length = platform::ReadEnvironmentVariable(name, value, sizeof value);
    if (length >= sizeof value) return false;
    if (length == 0) return CopyPath(dir, kFallbackInstallDir);
    const char* separator = platform::EndsWithSeparator(value, "\\") ? "" : "\\";
    return JoinPath(dir, value, separator, rest);
}

} // namespace

bool ResolveInstallDir(char (&dir)[kPathBufferSize])
{
    char work[kPathBufferSize];
    // Each step works on this copy, so dir keeps its old text whenever a step fails, and the
    // forced terminator bounds every later string call.
    std::memcpy(work, dir, sizeof work);
    work[kPathBufferSize - 1] = '\0';
    platform::ReplaceSeparators(work, '/', '\\');
    if (work[0] == '{' && !ExpandPlaceholder(work)) return false;
    // Text whose second character is not a drive colon counts as relative: "games" with the
    // current folder "D:\work" becomes "D:\work\games".
    if (work[1] != ':') {
        char current[kPathBufferSize];
        if (!platform::GetCurrentFolder(current, sizeof current)) return false;
        char absolute[kPathBufferSize];
        if (!JoinPath(absolute, current, "\\", work)) return false;
        std::memcpy(work, absolute, sizeof work);
    }
    std::memcpy(dir, work, sizeof work);
    return true;
}

bool ResolveDefaultInstallDir() { return ResolveInstallDir(installState.installDir); }

bool ReadPreviousInstallLocation()
{
    char keyPath[kPathBufferSize];
    if (!JoinPath(keyPath, kUninstallKeyPrefix, EditionConstants::displayName)) return false;
    UniqueRegistryKey key = platform::OpenKeyForRead(HKEY_LOCAL_MACHINE, keyPath);
    if (!key) return false;
    char value[kPathBufferSize] = {};
    if (!platform::ReadValue(key.Get(), "InstallLocation", value, sizeof value)) return false;
    // A value that fills the whole buffer without a terminator would be cut short: not taken.
    if (std::memchr(value, '\0', sizeof value) == nullptr) return false;
    // installState.installDir is written only after the value has been read and found terminated.
    return CopyPath(installState.installDir, value);
}

bool EnsureParentDirectories(const char* path)
{
    std::size_t length = std::strlen(path);
    if (length >= kPathBufferSize) return false;
    // Each separator kind gets its own pass. Every prefix that ends before a separator is checked
    // and made if missing: for "C:\a\b\f.txt" that is "C:", "C:\a" and "C:\a\b".
    for (const char* separator : {"/", "\\"}) {
        for (std::size_t i = platform::FindSeparator(path, 0, separator); i != platform::kNoSeparator;
             i = platform::FindSeparator(path, i + 1, separator)) {
            char prefix[kPathBufferSize] = {};
            std::memcpy(prefix, path, i);
            if (platform::IsDirectory(prefix)) continue;
            // A folder the setup makes gets the protection of Program Files, so that no ordinary
            // user can plant a link in it; one that exists keeps its own.
            if (!platform::MakeProtectedDirectory(prefix) && !platform::IsDirectory(prefix)) return false;
        }
    }
    return true;
}

float FreeBytesToMiB(unsigned long long freeBytes)
{
    // The count is split at 32 bits: the high half counts 4 GiB units of 4096 MiB each, and the
    // low half is converted from bytes. 5 GiB is high 1 and low 2^30, giving 4096 + 1024 = 5120.
    double high = static_cast<double>(freeBytes >> 32);
    double low = static_cast<double>(freeBytes & 0xFFFFFFFFull);
    return static_cast<float>(high * 4096.0 + low / 1048576.0);
}

float GetFreeSpaceMiB(const char* path)
{
    char drive[3] = {};
    std::strncpy(drive, path, 2);
    std::uint64_t freeBytes = 0;
    // A drive whose free space cannot be read reports 0, which is below kRequiredFreeSpaceMiB.
    if (!platform::GetVolumeFreeBytes(drive, &freeBytes)) return 0.0f;
    return FreeBytesToMiB(freeBytes);
}

bool HasIllegalPathChars(const char* folder)
{
    std::size_t length = std::strlen(folder);
    // Starting at index 3 skips "D:\", whose colon would otherwise count as illegal.
    for (std::size_t i = 3; i < length; ++i)
        if (std::strchr("/*:?|<>\"", folder[i])) return true;
    return false;
}

bool IsInstallableFolder(const char* folder)
{
    std::size_t length = std::strlen(folder);
    if (length < 4 || length >= kPathBufferSize) return false;
    char drive = folder[0];
    bool letter = (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
    if (!letter || folder[1] != ':' || !IsSeparator(folder[2])) return false;
    bool hasName = false;
    std::size_t bare = 3; // the length without trailing separators
    // Each part between separators is checked. Empty parts from doubled or trailing separators are
    // skipped and do not move bare, so "D:\Games\" is measured as "D:\Games".
    for (std::size_t start = 3; start < length;) {
        std::size_t end = platform::FindSeparator(folder, start);
        if (end == platform::kNoSeparator) end = length;
        if (end > start) {
            // The part's last character: a space or a period is one byte, never a second one.
            const char* last = folder + start;
            for (const char* at = last; at < folder + end; at = platform::NextChar(at)) last = at;
            if (last == folder + end - 1 && (*last == ' ' || *last == '.')) return false;
            hasName = true;
            bare = end;
        }
        start = end + 1;
    }
    // A folder the files do not fit would get nothing but an uninstall entry for a client
    // that is not there.
    return hasName && bare + 1 + kLongestPayloadEntry < kPathBufferSize;
}

bool ToSlashForm(char (&dir)[kPathBufferSize], char (&copy)[kPathBufferSize])
{
    // copy takes the text before any change, so it has a trailing separator only if the original
    // did: "D:\Games" gives dir "D:/Games/" and copy "D:\Games".
    dir[kPathBufferSize - 1] = '\0';
    std::memcpy(copy, dir, kPathBufferSize);
    platform::ReplaceSeparators(dir, '\\', '/');
    platform::ReplaceSeparators(copy, '/', '\\');
    std::size_t length = std::strlen(dir);
    if (platform::EndsWithSeparator(dir, "/")) return true;
    // When the "/" and its terminator no longer fit, dir stays in slash form without the "/".
    if (length + 1 >= kPathBufferSize) return false;
    dir[length] = '/';
    dir[length + 1] = '\0';
    return true;
}

bool ToSlashForm(char (&copy)[kPathBufferSize]) { return ToSlashForm(installState.installDir, copy); }

void ToBackslashForm(char (&dir)[kPathBufferSize])
{
    dir[kPathBufferSize - 1] = '\0';
    platform::ReplaceSeparators(dir, '/', '\\');
    if (platform::EndsWithSeparator(dir, "\\")) dir[std::strlen(dir) - 1] = '\0';
}

void ToBackslashForm() { ToBackslashForm(installState.installDir); }
