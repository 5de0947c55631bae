/*
 * Builds the fixed 704-byte uninstall data image and writes it to the install folder. The shortcut
 * file name and display name come first, then the four entry slots of UninstallDataEntries, each
 * written at its full field width. ReplaceUninstallData first records the old file and the new one
 * in the install transaction, then calls WriteUninstallData. That call restarts the install log
 * and logs the outcome.
 */
#include "engine/uninstall_data.h"

#include "engine/edition.h"
#include "engine/held_install_folder.h"
#include "engine/install_log.h"
#include "engine/install_state.h"
#include "engine/install_transaction.h"
#include "engine/path_text.h"
#include "platform/file_replacement.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/text_conversion.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kEntries[] = {
    EditionConstants::editionId,
    "netRestore.exe",
    "RIRodud.exe uninstall_icon",
    "RIRodud64.exe uninstall_icon",
};

// The edition id (the first entry) is checked where it is defined.
template <std::size_t N>
consteval bool EveryEntryFitsItsField(const char* const (&texts)[N])
{
    // Starts at 1. A length equal to the field size would leave no room for the terminating NUL.
    for (std::size_t i = 1; i < N; ++i) {
        const char* text = texts[i];
        std::size_t length = 0;
        while (text[length] != '\0') ++length;
        if (length >= kEntryFieldSize) return false;
    }
    return true;
}
static_assert(EveryEntryFitsItsField(kEntries), "an entry must keep its NUL inside the 128 bytes written");

constexpr std::uint32_t kPauseAfterDataFileMs = 200;

} // namespace

const CountedPathTable<kUninstallEntryCount> UninstallDataEntries = MakeCountedPathTable(kEntries);

void BuildUninstallData(unsigned char (&image)[kUninstallDataSize])
{
    // The fields start zeroed, so text shorter than a field is NUL-padded. snprintf keeps at most
    // 63 characters of the shortcut name plus its NUL.
    char shortcutField[kShortcutFieldSize] = {};
    std::snprintf(shortcutField, sizeof shortcutField, "%s.lnk", EditionConstants::shortcutName);
    char nameField[kNameFieldSize] = {};
    std::strcpy(nameField, EditionConstants::displayName);

    unsigned char* at = image;
    std::memcpy(at, shortcutField, sizeof shortcutField);
    at += sizeof shortcutField;
    std::memcpy(at, nameField, sizeof nameField);
    at += sizeof nameField;
    // The slots land at offsets 192, 320, 448 and 576, each 128 bytes long.
    for (std::int32_t i = 0; i < UninstallDataEntries.count; ++i) {
        std::memcpy(at, UninstallDataEntries.slots[i], kEntryFieldSize);
        at += kEntryFieldSize;
    }
}

bool WriteUninstallData(const char* folder)
{
    InstallLog log = InstallLog::StartFresh();
    char path[kPathBufferSize];
    if (!JoinPath(path, folder, "\\", kUninstallDataName)) return false;
    // The log notes an existing older file before it is replaced.
    if (platform::PathExists(path)) log.Line("path file exit");
    unsigned char image[kUninstallDataSize];
    BuildUninstallData(image);
    // Written only into the real folder at its name, held meanwhile; a new file replaces the old
    // one, so a link planted under the file's name is never written through either.
    platform::HeldFolder held;
    std::int32_t error = 0;
    bool entered = EnterFolder(folder, held, &error);
    platform::FileReplacement file;
    bool written = entered && file.Open(path, platform::FileReplacement::Sharing::All) &&
                   platform::WriteBlock(file.Handle(), image, sizeof image) && platform::FlushFile(file.Handle()) &&
                   file.Commit();
    // The code kept for the log comes from one of three places: EnterFolder when the folder could
    // not be entered, otherwise the replacement's own error, otherwise the system's last error.
    if (entered) error = file.Error() != 0 ? file.Error() : platform::LastErrorCode();
    log.Line(path);
    if (!written) {
        log.Line("open failed");
        log.SignedNumber("error code   ", error);
        return false;
    }
    log.Line("create file succeed");
    platform::SleepFor(kPauseAfterDataFileMs);
    return true;
}

bool ReplaceUninstallData(const char* folder, InstallTransaction& tx)
{
    char path[kPathBufferSize];
    // If the path does not fit, no change is recorded, and WriteUninstallData then fails on the
    // same join.
    if (JoinPath(path, folder, "\\", kUninstallDataName) &&
        !tx.Apply({{FolderChange::Kind::SetAsideFile, path, {}}, {FolderChange::Kind::MakeFile, path, {}}}, true))
        return false;
    return WriteUninstallData(folder);
}
