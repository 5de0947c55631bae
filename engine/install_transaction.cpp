#include "engine/install_transaction.h"

#include "engine/edition.h"
#include "engine/registry_keys.h"
#include "engine/shortcut_folders.h"
#include "platform/file_replacement.h"
#include "platform/file_system.h"
#include "platform/held_folder.h"
#include "platform/path_chars.h"
#include "platform/registry.h"
#include "platform/text_conversion.h"

#include <cstdio>
#include <cstring>

namespace {

using Kind = JournalRecord::Kind;

constexpr int kOwnFolderTries = 100;

std::uint32_t Attributes(const std::string& path) { return platform::GetAttributes(path.c_str()); }
bool Exists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }
bool IsRealFolder(std::uint32_t attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !platform::IsLink(attributes);
}

std::string JournalPathOf(const std::string& folder) { return folder + "\\" + kJournalName; }

std::string WideBytes(const std::wstring& text)
{
    std::string bytes;
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

std::wstring WideFromBytes(const std::string& bytes)
{
    std::wstring text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    return text;
}

std::string WithoutTrailingSeparator(std::string key)
{
    while (platform::EndsWithSeparator(key.c_str(), "\\")) key.pop_back();
    return key;
}

// The path (a key or a folder) and each one above it, outermost first, split on the UTF-16
// text: a GBK character's second byte may be 0x5C without being a separator.
std::vector<std::string> PathAndParents(const std::string& key)
{
    std::vector<std::string> keys;
    wchar_t wide[kRegistryTextUnits];
    if (!platform::AnsiToWide(key.c_str(), wide, kRegistryTextUnits)) return {key};
    std::wstring text = wide;
    for (std::size_t at = text.find(L'\\'); at != std::wstring::npos; at = text.find(L'\\', at + 1)) {
        char part[2 * kRegistryTextUnits];
        if (platform::WideToAnsi(text.substr(0, at).c_str(), part, sizeof part)) keys.push_back(part);
    }
    keys.push_back(key);
    return keys;
}

// Everything below dir, then dir itself; a link is removed itself and never entered, and no
// name is deleted directly (see platform::RemoveFileName). A file that cannot go now (one a
// running program holds) goes when Windows next starts, and so does each folder it keeps.
void RemoveOwnTree(const std::string& dir)
{
    std::uint32_t attributes = Attributes(dir);
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (platform::IsLink(attributes) || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // Wine: a link to a folder cannot be removed; it then stays, still not entered.
        if (!platform::RemoveEmptyDirectory(dir.c_str())) platform::RemoveFileName(dir.c_str());
        return;
    }
    {
        // Held while it is emptied: nobody swaps it for a link that the names below would follow.
        platform::HeldFolder held;
        if (held.Open(dir.c_str()) != platform::HeldFolder::Result::Held) return;
        std::vector<std::pair<std::string, std::uint32_t>> entries;
        platform::ListDirectory((dir + "\\*").c_str(), [&](const platform::DirectoryEntry& entry) {
            if (std::strcmp(entry.name, ".") != 0 && std::strcmp(entry.name, "..") != 0)
                entries.emplace_back(dir + "\\" + entry.name, entry.attributes);
        });
        for (const auto& [path, entryAttributes] : entries) {
            if (IsRealFolder(entryAttributes))
                RemoveOwnTree(path);
            else if (platform::IsLink(entryAttributes) && (entryAttributes & FILE_ATTRIBUTE_DIRECTORY))
                platform::RemoveEmptyDirectory(path.c_str());
            else if (!platform::RemoveFileName(path.c_str()) && !platform::IsLink(entryAttributes))
                platform::RemoveAtReboot(path.c_str());
        }
    }
    // The process must not hold the tree as its current folder.
    platform::SetCurrentFolder("C:");
    if (!platform::RemoveEmptyDirectory(dir.c_str()) && Exists(dir)) platform::RemoveAtReboot(dir.c_str());
}

// The folders of the setup's own directly in folder that an earlier run could not remove (a file
// a program held): real folders under those names only.
void RemoveLeftoverFolders(const std::string& folder)
{
    std::vector<std::string> leftovers;
    platform::ListDirectory((folder + "\\~mv*").c_str(), [&](const platform::DirectoryEntry& entry) {
        if (IsOwnFolderName(entry.name) && IsRealFolder(entry.attributes)) leftovers.push_back(folder + "\\" + entry.name);
    });
    for (const std::string& leftover : leftovers) RemoveOwnTree(leftover);
}

void RunRecoveryStep(const RecoveryStep& step, const std::string& journalPath)
{
    const JournalRecord& record = step.record;
    const char* path = record.path.c_str();
    switch (step.kind) {
    case RecoveryStep::Kind::PutBack: {
        const char* kept = record.other.c_str();
        if (!Exists(record.other)) break;
        if (!Exists(record.path)) {
            if (!platform::MoveName(kept, path)) break;
        } else if (platform::IsSameFile(path, kept)) {
            // Never removed: only its read-only mark may have gone.
        } else if (platform::IsEmptyFile(path) && !IsRealFolder(Attributes(record.path))) {
            // The side file that was renaming over the name when the run ended.
            if (!platform::RenameOver(kept, path)) break;
        } else {
            break; // something else stands there now: it stays
        }
        if (record.type != 0 && record.type != INVALID_FILE_ATTRIBUTES) platform::SetAttributes(path, record.type);
        break;
    }
    case RecoveryStep::Kind::MoveBack:
        if (Exists(record.other) && !Exists(record.path)) platform::MoveName(record.other.c_str(), path);
        break;
    case RecoveryStep::Kind::RemoveMadeFolder: platform::RemoveEmptyDirectory(path); break;
    case RecoveryStep::Kind::RecreateFolder:
        if (!Exists(record.path)) platform::MakeDirectory(path);
        break;
    case RecoveryStep::Kind::RemoveMadeFile:
        if (Exists(record.path) && !IsRealFolder(Attributes(record.path))) platform::RemoveFileName(path);
        break;
    case RecoveryStep::Kind::RemoveMadeKey: platform::DeleteKeyIfEmpty(HKEY_LOCAL_MACHINE, path); break;
    case RecoveryStep::Kind::RestoreValue: {
        platform::RegistryValueImage value{WideFromBytes(record.other), record.type, record.data};
        if (record.existed)
            platform::WriteRawValue(HKEY_LOCAL_MACHINE, path, value);
        else
            platform::DeleteValue(HKEY_LOCAL_MACHINE, path, value.name.c_str());
        break;
    }
    case RecoveryStep::Kind::RecreateKey:
        if (!platform::KeyExists(HKEY_LOCAL_MACHINE, path)) {
            UniqueRegistryKey key;
            std::int32_t status = 0;
            platform::CreateKey(HKEY_LOCAL_MACHINE, path, &key, &status);
        }
        break;
    case RecoveryStep::Kind::RemoveOwnFolder: RemoveOwnTree(record.path); break;
    case RecoveryStep::Kind::RemoveJournal:
        if (Exists(journalPath)) platform::RemoveFileName(journalPath.c_str());
        break;
    }
}

bool IsFallbackError(std::int32_t error)
{
    return error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SAME_DEVICE || error == ERROR_NOT_SUPPORTED;
}

// Keeps the file path as backup, its second name; unless keepName, path itself then goes.
// Wine: renaming a link to a file moves the file it points at, so a name that may be a link is
// never renamed away: it gets a second name first, and is then replaced by a rename over it.
// Where a volume has no second names (FAT) or the backup is on another volume (a shortcut), the
// name is moved itself.
bool SetAsideName(const std::string& path, const std::string& backup, std::uint32_t attributes, bool keepName)
{
    // A file held open stays as it is: no second name is left behind for it.
    if (!platform::MayRename(path.c_str()))
        return platform::LastErrorCode() == ERROR_FILE_NOT_FOUND || platform::LastErrorCode() == ERROR_PATH_NOT_FOUND;
    if (platform::AddSecondName(path.c_str(), backup.c_str())) {
        if (keepName) {
            // A rename over a read-only file is refused; the mark is restored on a rollback.
            return !(attributes & FILE_ATTRIBUTE_READONLY) ||
                   platform::SetAttributes(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
        }
        return platform::RemoveFileName(path.c_str());
    }
    if (!IsFallbackError(platform::LastErrorCode())) return false;
    return platform::MoveName(path.c_str(), backup.c_str()) || platform::LastErrorCode() == ERROR_FILE_NOT_FOUND;
}

} // namespace

JournalScope InstallJournalScope(const std::string& folder)
{
    JournalScope scope;
    scope.installFolder = folder;
    scope.outsideFolders = ShortcutFolders();
    scope.keys = {EditionConstants::vendorKeyPath, EditionConstants::vendorClientKey, WithoutTrailingSeparator(kRunKey)};
    scope.keyPrefix = kUninstallKeyPrefix;
    scope.runKey = WithoutTrailingSeparator(kRunKey);
    wchar_t runValue[64];
    if (platform::AnsiToWide(kRunValueName, runValue, 64)) scope.runValueName = WideBytes(runValue);
    return scope;
}

bool FinishInterruptedInstall(const std::string& folder)
{
    const std::string journalPath = JournalPathOf(folder);
    std::uint32_t attributes = Attributes(journalPath);
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false; // not a journal of ours
    std::string text;
    std::vector<JournalRecord> records;
    // Another setup installing into the folder holds its journal open: nothing of it is touched.
    if (!platform::ReadUnsharedFile(journalPath.c_str(), &text)) return false;
    if (ParseJournal(text, &records) && IsJournalInScope(records, InstallJournalScope(folder))) {
        for (const RecoveryStep& step : PlanRecovery(records)) RunRecoveryStep(step, journalPath);
    } else {
        platform::RemoveFileName(journalPath.c_str());
    }
    return !Exists(journalPath);
}

InstallTransaction::InstallTransaction(const char* folder) : folder_(folder), journalPath_(JournalPathOf(folder_)) {}

InstallTransaction::~InstallTransaction()
{
    if (open_) RollBack();
}

bool InstallTransaction::Record(const std::vector<JournalRecord>& records)
{
    if (!journal_) return false;
    std::string text;
    for (const auto& record : records) text += JournalLine(record);
    // Written through before the change it describes, so that a power cut cannot keep the
    // change and lose the record.
    if (!text.empty() &&
        (!platform::WriteBlock(journal_.Get(), text.data(), static_cast<std::uint32_t>(text.size())) ||
         !platform::FlushFile(journal_.Get())))
        return false;
    records_.insert(records_.end(), records.begin(), records.end());
    return true;
}

bool InstallTransaction::MakeOwnFolder(const char* prefix, JournalRecord::Kind kind, std::string* path,
                                       platform::HeldFolder& hold)
{
    for (int i = 0; i < kOwnFolderTries; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%02d", prefix, i);
        std::string candidate = folder_ + "\\" + name;
        // A fresh name: never a folder that stood there before. Closed to ordinary users, and
        // held, so that nothing can be planted in it or put in its place.
        if (!platform::MakeProtectedDirectory(candidate.c_str())) {
            if (platform::LastErrorCode() == ERROR_ALREADY_EXISTS) continue;
            return false;
        }
        if (hold.Open(candidate.c_str()) != platform::HeldFolder::Result::Held ||
            !Record({JournalRecord(kind, candidate)})) {
            hold.Release();
            platform::RemoveEmptyDirectory(candidate.c_str());
            return false;
        }
        *path = candidate;
        return true;
    }
    return false;
}

bool InstallTransaction::Begin(UnwrittenFile* failed, bool* refused)
{
    bool refusedHere = false;
    if (!refused) refused = &refusedHere;
    *refused = false;
    std::vector<std::string> made;
    auto removeMade = [&] {
        folderHold_.Release(); // a held folder cannot be removed
        for (auto it = made.rbegin(); it != made.rend(); ++it) platform::RemoveEmptyDirectory(it->c_str());
    };
    auto fail = [&](const std::string& path) {
        *failed = {path, platform::LastErrorCode()};
        if (failed->error == 0) failed->error = ERROR_ACCESS_DENIED;
        RollBack();
        removeMade(); // also when the journal could not say that it made them
        return false;
    };
    // The install folder and every missing folder above it, outermost first, closed to ordinary
    // users; each one made here is removed again should the install not complete.
    for (const std::string& level : PathAndParents(folder_)) {
        if (level.size() <= 3 || Exists(level)) continue; // the drive
        if (platform::MakeProtectedDirectory(level.c_str())) {
            made.push_back(level);
        } else if (platform::LastErrorCode() != ERROR_ALREADY_EXISTS) { // one made meanwhile is checked below
            *failed = {level, platform::LastErrorCode()};
            removeMade();
            return false;
        }
    }
    // From here to the end, nobody renames the folder or one above it, or puts a link there.
    switch (folderHold_.Take(folder_.c_str())) {
    case InstallFolderHold::Outcome::Held: break;
    case InstallFolderHold::Outcome::Refused:
        *refused = true;
        removeMade();
        return false;
    case InstallFolderHold::Outcome::Unavailable:
        *failed = {folder_, ERROR_DIRECTORY}; // a file at its name, or a folder that cannot be opened
        removeMade();
        return false;
    }
    if (!FinishInterruptedInstall(folder_)) {
        *failed = {journalPath_, ERROR_SHARING_VIOLATION};
        removeMade();
        return false;
    }
    bool realFolder = IsRealFolder(Attributes(folder_));
    if (realFolder) journal_ = platform::CreateNewLogFile(journalPath_.c_str());
    if (!journal_) {
        *failed = {realFolder ? journalPath_ : folder_, realFolder ? platform::LastErrorCode() : ERROR_DIRECTORY};
        if (failed->error == 0) failed->error = ERROR_ACCESS_DENIED;
        removeMade();
        return false;
    }
    open_ = true;
    std::vector<JournalRecord> madeRecords;
    for (const auto& level : made) madeRecords.push_back(JournalRecord(Kind::InstallFolderMade, level));
    if (!Record(madeRecords)) return fail(journalPath_);
    // Only now: no other run works in the folder while this journal stands, so whatever is left
    // of the setup's own folders is no other run's.
    RemoveLeftoverFolders(folder_);
    if (!MakeOwnFolder(kStagingPrefix, Kind::Staging, &staging_, stagingHold_))
        return fail(folder_ + "\\" + kStagingPrefix);
    if (!MakeOwnFolder(kBackupPrefix, Kind::Backup, &backup_, backupHold_)) return fail(folder_ + "\\" + kBackupPrefix);
    return true;
}

bool InstallTransaction::MarkStaged() { return Record({JournalRecord(Kind::Staged)}); }

std::string InstallTransaction::NextBackupName()
{
    char name[16];
    std::snprintf(name, sizeof name, "%05u", backupCount_++);
    return backup_ + "\\" + name;
}

bool InstallTransaction::Apply(const std::vector<FolderChange>& changes, bool mustSucceed, UnwrittenFile* failed)
{
    using Change = FolderChange::Kind;
    auto fail = [&](const std::string& path, std::int32_t error) {
        if (failed) *failed = {path, error};
        return false;
    };
    // Every change is written down first, each with the names it will use. A folder, or a link
    // to one, is never set aside: Wine would move what the link points at.
    std::vector<const FolderChange*> planned;
    std::vector<JournalRecord> records;
    for (const FolderChange& change : changes) {
        std::uint32_t attributes = Attributes(change.path);
        bool present = attributes != INVALID_FILE_ATTRIBUTES;
        bool folder = present && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        switch (change.kind) {
        case Change::SetAside:
        case Change::SetAsideFile:
            if (!present) continue;
            if (folder) {
                if (change.kind == Change::SetAsideFile && mustSucceed)
                    return fail(change.path, platform::IsLink(attributes) ? platform::kStoppedOnLink : ERROR_ACCESS_DENIED);
                continue;
            }
            records.push_back(JournalRecord(Kind::SetAside, change.path, NextBackupName(), false, attributes, {}));
            break;
        case Change::Place:
            if (folder) return fail(change.path, platform::IsLink(attributes) ? platform::kStoppedOnLink : ERROR_ACCESS_DENIED);
            if (present) records.push_back(JournalRecord(Kind::SetAside, change.path, NextBackupName(), false, attributes, {}));
            records.push_back(JournalRecord(Kind::Moved, change.from, change.path));
            break;
        case Change::MakeFolder: records.push_back(JournalRecord(Kind::FolderMade, change.path)); break;
        case Change::RemoveFolder: records.push_back(JournalRecord(Kind::FolderRemoved, change.path)); break;
        case Change::MakeFile: records.push_back(JournalRecord(Kind::FileMade, change.path)); break;
        }
        planned.push_back(&change);
    }
    if (!Record(records)) return fail(journalPath_, platform::LastErrorCode());

    std::size_t next = 0; // the change's first record
    for (std::size_t i = 0; i < planned.size(); ++i) {
        const FolderChange& change = *planned[i];
        const JournalRecord& record = records[next++];
        bool done = true;
        switch (change.kind) {
        case Change::SetAside:
        case Change::SetAsideFile: done = SetAsideName(record.path, record.other, record.type, false); break;
        case Change::Place:
            if (record.kind == Kind::SetAside) {
                done = SetAsideName(record.path, record.other, record.type, true);
                ++next;
            }
            done = done && platform::RenameOver(change.from.c_str(), change.path.c_str());
            break;
        case Change::MakeFolder:
            done = platform::MakeDirectory(change.path.c_str()) && IsRealFolder(Attributes(change.path));
            break;
        case Change::RemoveFolder: platform::RemoveEmptyDirectory(change.path.c_str()); break;
        case Change::MakeFile: break;
        }
        if (!done && mustSucceed) {
            std::int32_t error = platform::LastErrorCode();
            return fail(change.path, error != 0 ? error : ERROR_ACCESS_DENIED);
        }
    }
    return true;
}

bool InstallTransaction::KeepValues(const std::vector<RegistryValueName>& values)
{
    std::vector<JournalRecord> keysMade;
    std::vector<JournalRecord> kept;
    for (const auto& value : values) {
        std::string key = WithoutTrailingSeparator(value.key);
        for (const std::string& level : PathAndParents(key)) {
            JournalRecord made = JournalRecord(Kind::KeyMade, level);
            bool noted = false;
            for (const auto& record : keysMade) noted = noted || record == made;
            if (!noted && !platform::KeyExists(HKEY_LOCAL_MACHINE, level.c_str())) keysMade.push_back(made);
        }
        platform::RegistryValueImage image;
        JournalRecord record = JournalRecord(Kind::ValueKept, key, WideBytes(value.name));
        if (platform::ReadRawValue(HKEY_LOCAL_MACHINE, key.c_str(), value.name.c_str(), &image)) {
            record.existed = true;
            record.type = image.type;
            record.data = image.data;
        }
        kept.push_back(record);
    }
    keysMade.insert(keysMade.end(), kept.begin(), kept.end());
    return Record(keysMade);
}

bool InstallTransaction::RemoveKeys(const std::vector<std::string>& keys)
{
    std::vector<JournalRecord> records;
    std::vector<std::string> removed;
    for (const std::string& key : keys) {
        std::vector<platform::RegistryValueImage> values;
        if (!platform::ListValues(HKEY_LOCAL_MACHINE, key.c_str(), &values)) continue;
        for (const auto& value : values)
            records.push_back({Kind::ValueKept, key, WideBytes(value.name), true, value.type, value.data});
        records.push_back(JournalRecord(Kind::KeyRemoved, key));
        removed.push_back(key);
    }
    if (!Record(records)) return false;
    for (const std::string& key : removed) platform::DeleteKey(HKEY_LOCAL_MACHINE, key.c_str());
    return true;
}

void InstallTransaction::Finish(const std::vector<RecoveryStep>& plan)
{
    journal_.Reset(); // closed first: the journal's own name is removed last
    open_ = false;
    // Held folders cannot be removed: the end of the transaction releases them.
    stagingHold_.Release();
    backupHold_.Release();
    folderHold_.Release();
    for (const RecoveryStep& step : plan) RunRecoveryStep(step, journalPath_);
    records_.clear();
}

bool InstallTransaction::Commit()
{
    if (!open_) return false;
    // Once this record is down, a killed run is finished forwards, never undone.
    if (!Record({JournalRecord(Kind::Committed)})) {
        RollBack();
        return false;
    }
    Finish(PlanRecovery(records_));
    return true;
}

void InstallTransaction::RollBack()
{
    if (open_) Finish(PlanRecovery(records_));
}
