#include "engine/install_target.h"

#include "engine/folder_rules.h"
#include "engine/path_text.h"
#include "platform/file_system.h"

#include <cstring>

bool IsInstallTarget(const char* folder)
{
    if (!IsInstallableFolder(folder)) return false;
    char bare[kPathBufferSize];
    if (!CopyPath(bare, folder)) return false;
    std::size_t length = std::strlen(bare);
    while (length > 3 && (bare[length - 1] == '\\' || bare[length - 1] == '/')) bare[--length] = '\0';
    std::uint32_t attributes = platform::GetAttributes(bare);
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

bool TakeInstallTarget(const char* folder, InstallTarget& target)
{
    target = InstallTarget{};
    if (!IsInstallTarget(folder)) return false;
    InstallTarget taken{};
    if (!CopyPath(taken.chosen, folder) || !CopyPath(taken.slash, folder)) return false;
    if (!ToSlashForm(taken.slash, taken.backslashCopy)) return false;
    std::memcpy(taken.backslash, taken.slash, sizeof taken.backslash);
    ToBackslashForm(taken.backslash);
    target = taken;
    return true;
}
