/*
 * Finds the data file an earlier installation left in the install folder, reads its first 192
 * bytes as two fixed fields, and turns them into desktop shortcut files and uninstall keys to
 * remove through the InstallTransaction. A missing or unreadable data file, or a desktop that
 * cannot be found, counts as nothing to remove and returns true. Only the transaction's own result
 * can make a removal fail. Every name taken from the file must pass IsPlainName before it is
 * joined to a path or key.
 */
#include "engine/previous_install.h"

#include "engine/install_transaction.h"
#include "engine/path_text.h"
#include "engine/registration.h"
#include "engine/shortcut_folders.h"
#include "engine/uninstall_data.h"
#include "platform/file_system.h"
#include "platform/special_folders.h"
#include "platform/text_conversion.h"

#include <cstring>
#include <cwchar>

namespace {

const char kInnoMark[] = "Inno";
const char kInnoKeySuffix[] = "_is1";

void AddDesktopFile(std::vector<FolderChange>& changes, const char* desktop, const char* name, const char* extension)
{
    if ((name[0] == '\0' && extension[0] == '\0') || !IsPlainName(name)) return; // never the desktop itself
    char fileName[kPathBufferSize];
    char path[kPathBufferSize];
    // A name that would not fit the path buffers is dropped rather than cut short, and the
    // shortcut is set aside rather than deleted.
    if (JoinPath(fileName, name, extension) && JoinPath(path, desktop, "\\", fileName))
        changes.push_back({FolderChange::Kind::SetAsideFile, path, {}});
}

} // namespace

static_assert(kFirstFieldSize == kShortcutFieldSize && kIdFieldSize == kNameFieldSize,
              "the next setup reads back the first two fields of the data file this one writes");

bool ChoosePreviousInstallData(const char* folder, char (&path)[kPathBufferSize])
{
    // The order decides which file wins when both exist: the Inno Setup log is tried first.
    for (const char* name : {kInnoSetupLogName, kUninstallDataName}) {
        char candidate[kPathBufferSize];
        // A folder too long to join skips that candidate rather than ending the search.
        if (!JoinPath(candidate, folder, "\\", name)) continue;
        if (!platform::PathExists(candidate)) continue;
        return CopyPath(path, candidate);
    }
    return false;
}

PreviousInstallData SplitPreviousInstallData(const unsigned char (&head)[kPreviousDataHeadSize])
{
    // Zeroed first, so each field keeps a terminator even when the file fills its whole width: 64
    // bytes go into the 65 of firstField.
    PreviousInstallData data = {};
    std::memcpy(data.firstField, head, kFirstFieldSize);
    std::memcpy(data.nameField, head + kFirstFieldSize, kIdFieldSize);
    return data;
}

bool ReadPreviousInstallData(const char* path, PreviousInstallData* data)
{
    unsigned char head[kPreviousDataHeadSize] = {};
    std::uint32_t read = 0;
    if (!platform::ReadFileHead(path, head, sizeof head, &read)) return false;
    *data = SplitPreviousInstallData(head);
    return true;
}

bool IsInnoSetupLog(const PreviousInstallData& data)
{
    // sizeof counts the terminator, so only the four letters are compared; the rest of the field
    // may hold anything.
    return std::strncmp(data.firstField, kInnoMark, sizeof kInnoMark - 1) == 0;
}

bool IsPlainName(const char* name)
{
    // Judged on the UTF-16 text the file system and the registry will see: a GBK character's
    // second byte may be 0x5C without being a separator.
    wchar_t wide[kIdFieldSize + 1];
    // The wide buffer holds 128 units and a terminator, so a longer name fails the conversion and
    // is treated as not plain.
    if (!platform::AnsiToWide(name, wide, kIdFieldSize + 1)) return false;
    // Any "..", even inside a name such as "a..b", makes it not plain.
    return std::wcspbrk(wide, L"\\/:") == nullptr && std::wcsstr(wide, L"..") == nullptr;
}

bool RemovePreviousDesktopShortcuts(const char* folder, InstallTransaction& tx)
{
    char dataPath[kPathBufferSize];
    if (!ChoosePreviousInstallData(folder, dataPath)) return true;
    PreviousInstallData data;
    if (!ReadPreviousInstallData(dataPath, &data)) return true;
    char desktop[kPathBufferSize];
    if (!platform::GetSpecialFolderPath(platform::kCommonDesktopFolder, desktop)) return true;
    std::vector<FolderChange> changes;
    // An Inno Setup log's first field is text, not a shortcut name, so only the name field's
    // ".lnk" shortcut is set aside for it.
    if (!IsInnoSetupLog(data)) AddDesktopFile(changes, desktop, data.firstField, "");
    AddDesktopFile(changes, desktop, data.nameField, kShortcutExtension);
    return tx.Apply(changes, false);
}

bool RemovePreviousUninstallEntry(const char* folder, InstallTransaction& tx)
{
    char dataPath[kPathBufferSize];
    if (!ChoosePreviousInstallData(folder, dataPath)) return true;
    PreviousInstallData data;
    if (!ReadPreviousInstallData(dataPath, &data)) return true;
    return tx.RemoveKeys(UninstallKeysOf(data.nameField));
}

std::vector<std::string> UninstallKeysOf(const char* name)
{
    // An empty list hands RemoveKeys nothing to remove.
    if (name[0] == '\0' || !IsPlainName(name)) return {};
    char keyPath[kPathBufferSize];
    std::vector<std::string> keys;
    // Each key is added only when it fits; a name "Foo" gives ...\Uninstall\Foo and
    // ...\Uninstall\Foo_is1.
    if (JoinPath(keyPath, kUninstallKeyPrefix, name)) keys.push_back(keyPath);
    if (JoinPath(keyPath, kUninstallKeyPrefix, name, kInnoKeySuffix)) keys.push_back(keyPath);
    return keys;
}
