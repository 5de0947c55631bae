/*
 * Creates the client's shortcuts by resolving shell folders, joining link paths in fixed-size
 * buffers and saving shell links under a COM initialization. Any path that does not fit skips only
 * that shortcut. SetAsideShortcuts lists the same link names through FindShortcutPlaces and
 * records them in the install transaction. It is called before the create steps, so that a
 * rollback can restore what stood there.
 */
#include "engine/shortcuts.h"

#include "engine/edition.h"
#include "engine/install_transaction.h"
#include "engine/path_text.h"
#include "engine/payload.h"
#include "engine/shortcut_folders.h"
#include "platform/file_system.h"
#include "platform/path_chars.h"
#include "platform/shell_execute.h"
#include "platform/shell_link.h"
#include "platform/special_folders.h"
#include "platform/text_conversion.h"
#include "platform/unique_owner.h"

#include <cstring>

namespace {

// folder\program: a shortcut's target inside the install folder.
bool InstalledProgram(char (&out)[kPathBufferSize], const char* folder, const char* program)
{
    return JoinPath(out, folder, "\\", program);
}

void CreateShortcutIn(const char* target, const char* folder, const char* name)
{
    char fileName[kPathBufferSize];
    char link[kPathBufferSize];
    // folder must already end in a backslash, because the name is appended to it directly.
    if (JoinPath(fileName, name, kShortcutExtension) && JoinPath(link, folder, fileName))
        CreateShellShortcut(target, link);
}

// The Quick Launch folder ends in a backslash, so the pinned folder follows it directly.
void CreateQuickLaunchAndPinnedShortcuts(const char* target)
{
    char appData[kPathBufferSize];
    if (!platform::GetSpecialFolderPath(platform::kAppDataFolder, appData)) return;
    char quickLaunch[kPathBufferSize];
    char fileName[kPathBufferSize];
    char quickLaunchLink[kPathBufferSize];
    char pinnedLink[kPathBufferSize];
    // All four paths are built before any file is touched. If one does not fit, nothing is deleted
    // or created.
    if (!JoinPath(quickLaunch, appData, kQuickLaunchBelowAppData) ||
        !JoinPath(fileName, EditionConstants::shortcutName, kShortcutExtension) ||
        !JoinPath(quickLaunchLink, quickLaunch, fileName) ||
        !JoinPath(pinnedLink, quickLaunch, kPinnedBelowQuickLaunch, fileName))
        return;

    platform::DeleteOneFile(pinnedLink);
    CreateShellShortcut(target, quickLaunchLink);
    // Wine: the shell has no such verb and answers SE_ERR_NOASSOC; the pinned file below is made all the same.
    platform::RunShellVerb(kTaskbarPinVerb, quickLaunchLink, SW_HIDE);
    // Whatever the shell made by pinning is replaced by a shortcut of our own content.
    platform::DeleteOneFile(pinnedLink);
    CreateShellShortcut(target, pinnedLink);
}

void CreateCommonDesktopShortcut(const char* target)
{
    char desktop[kPathBufferSize];
    if (!platform::GetSpecialFolderPath(platform::kCommonDesktopFolder, desktop)) return;
    char fileName[kPathBufferSize];
    char link[kPathBufferSize];
    if (!JoinPath(fileName, EditionConstants::shortcutName, kShortcutExtension) ||
        !JoinPath(link, desktop, "\\", fileName))
        return;
    platform::DeleteOneFile(link);
    CreateShellShortcut(target, link);
}

} // namespace

bool ShortcutWorkingDirectory(const char* target, char (&dir)[kPathBufferSize])
{
    char work[kPathBufferSize];
    if (!CopyPath(work, target)) return false;
    // For example, "C:\A\b.exe" gives "C:\A". A target with no backslash is kept whole.
    std::size_t cut = platform::LastSeparator(work, "\\");
    if (cut != platform::kNoSeparator) work[cut] = '\0';
    return CopyPath(dir, work);
}

void CreateShellShortcut(const char* target, const char* linkPath)
{
    char workingDirectory[kPathBufferSize];
    wchar_t wideLink[kPathBufferSize];
    if (!ShortcutWorkingDirectory(target, workingDirectory) ||
        !platform::AnsiToWide(linkPath, wideLink, static_cast<int>(kPathBufferSize)))
        return;
    // COM stays initialized for this object's lifetime, covering the save.
    ComInitialization com;
    platform::SaveShellLink(target, workingDirectory, SW_SHOWNORMAL, wideLink);
}

void CreateDesktopShortcuts(const char* folder)
{
    char target[kPathBufferSize];
    // The desktop and Quick Launch shortcuts all point at the client program in folder.
    if (!InstalledProgram(target, folder, kClientProgram)) return;
    {
        ComInitialization com;
        CreateQuickLaunchAndPinnedShortcuts(target);
    }
    ComInitialization com;
    CreateCommonDesktopShortcut(target);
}

void CreateStartMenuGroup(const char* folder)
{
    char programs[kPathBufferSize];
    if (!platform::GetSpecialFolderPath(platform::kCommonProgramsFolder, programs)) return;
    char groupFolder[kPathBufferSize];
    if (!JoinPath(groupFolder, programs, "\\", EditionConstants::displayName)) return;
    // The result is not checked, so a group folder that already exists is simply reused.
    platform::MakeDirectory(groupFolder);
    // The trailing backslash is what CreateShortcutIn expects.
    if (!JoinPath(groupFolder, groupFolder, "\\")) return;

    char client[kPathBufferSize];
    char repair[kPathBufferSize];
    char uninstaller[kPathBufferSize];
    char uninstallName[kPathBufferSize];
    if (InstalledProgram(client, folder, kClientProgram)) CreateShortcutIn(client, groupFolder, EditionConstants::shortcutName);
    if (InstalledProgram(repair, folder, kRepairProgram)) CreateShortcutIn(repair, groupFolder, kRepairShortcutName);
    // The uninstall shortcut's name is the word "卸载 " followed by the display name.
    if (InstalledProgram(uninstaller, folder, EditionConstants::uninstallerName) &&
        JoinPath(uninstallName, kUninstallShortcutWord, EditionConstants::displayName))
        CreateShortcutIn(uninstaller, groupFolder, uninstallName);
}

bool SetAsideShortcuts(bool desktop, InstallTransaction& tx)
{
    // Every name below matches one that CreateDesktopShortcuts or CreateStartMenuGroup writes.
    const std::string link = std::string(EditionConstants::shortcutName) + kShortcutExtension;
    const ShortcutPlaces places = FindShortcutPlaces();
    std::vector<std::string> files;
    if (desktop) {
        for (const std::string& place : {places.quickLaunch, places.pinned, places.desktop})
            if (!place.empty()) files.push_back(place + "\\" + link);
    }
    const std::string& group = places.group;
    if (!group.empty()) {
        files.push_back(group + "\\" + link);
        files.push_back(group + "\\" + kRepairShortcutName + kShortcutExtension);
        files.push_back(group + "\\" + kUninstallShortcutWord + EditionConstants::displayName + kShortcutExtension);
    }
    // Changes are recorded in this order: every old file is set aside, then the group folder, then
    // the new files.
    std::vector<FolderChange> changes;
    for (const auto& file : files) changes.push_back({FolderChange::Kind::SetAsideFile, file, {}});
    // The folder is noted only when it does not exist yet.
    if (!group.empty() && !platform::PathExists(group.c_str())) changes.push_back({FolderChange::Kind::MakeFolder, group, {}});
    for (const auto& file : files) changes.push_back({FolderChange::Kind::MakeFile, file, {}});
    return tx.Apply(changes, false);
}
