/*
 * Writes and reads the install journal, one text line per record, and turns a journal left behind
 * into a recovery plan. JournalLine writes a kind's word and then its fields, with paths and data
 * in lowercase hex. ParseJournal reads the lines back through ParseLine, which accepts exactly the
 * fields that the kind's kKinds entry names. IsJournalInScope checks that every record names only
 * places the install may touch. PlanRecovery then either only cleans up after a commit or undoes
 * each recorded change, last first.
 */
#include "engine/install_journal.h"

#include "platform/path_chars.h"

#include <cstring>

namespace {

using Kind = JournalRecord::Kind;

// Which fields follow a kind's word, in the order JournalLine writes them and ParseLine reads
// them.
enum class Fields { None, Path, PathOther, PathOtherType, Value };

struct KindName {
    Kind kind;
    const char* word;
    Fields fields;
};
// The word is what the journal stores; a line whose first word is not listed here fails to parse.
constexpr KindName kKinds[] = {
    {Kind::InstallFolderMade, "install-folder-made", Fields::Path},
    {Kind::Staging, "staging", Fields::Path},
    {Kind::Backup, "backup", Fields::Path},
    {Kind::Staged, "staged", Fields::None},
    {Kind::FolderMade, "folder-made", Fields::Path},
    {Kind::SetAside, "set-aside", Fields::PathOtherType},
    {Kind::Moved, "moved", Fields::PathOther},
    {Kind::FolderRemoved, "folder-removed", Fields::Path},
    {Kind::FileMade, "file-made", Fields::Path},
    {Kind::KeyMade, "key-made", Fields::Path},
    {Kind::ValueKept, "value-kept", Fields::Value},
    {Kind::KeyRemoved, "key-removed", Fields::Path},
    {Kind::Committed, "committed", Fields::None},
};

const KindName* FindKind(Kind kind)
{
    for (const auto& entry : kKinds)
        if (entry.kind == kind) return &entry;
    return nullptr;
}

const KindName* FindWord(const std::string& word)
{
    for (const auto& entry : kKinds)
        if (word == entry.word) return &entry;
    return nullptr;
}

std::string Hex(const std::string& bytes)
{
    // An empty field is written as "-", so each field is a nonempty word between single spaces.
    // Each byte becomes two lowercase digits, high nibble first: "C:" gives "433a".
    if (bytes.empty()) return "-";
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool Unhex(const std::string& text, std::string* bytes)
{
    bytes->clear();
    if (text == "-") return true;
    // Any other text needs an even, nonzero count of lowercase digits, which is all Hex ever
    // writes.
    if (text.empty() || text.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes->push_back(static_cast<char>(high * 16 + low));
    }
    return true;
}

bool Number(const std::string& text, std::uint32_t* value)
{
    // At most ten digits, so the 64-bit sum cannot overflow; a value above 4294967295, such as
    // "4294967296", is then refused.
    if (text.empty() || text.size() > 10) return false;
    std::uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (n > 0xFFFFFFFFull) return false;
    *value = static_cast<std::uint32_t>(n);
    return true;
}

std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        // Each single space splits the line, so a doubled space gives an empty part, which no
        // field check accepts. There is always at least one part, which ParseLine's parts[0]
        // relies on.
        std::size_t space = line.find(' ', start);
        parts.push_back(line.substr(start, space - start));
        if (space == std::string::npos) return parts;
        start = space + 1;
    }
}

bool ParseLine(const std::string& line, JournalRecord* record)
{
    std::vector<std::string> parts = Split(line);
    const KindName* kind = FindWord(parts[0]);
    if (!kind) return false;
    *record = JournalRecord{};
    // The record was reset above, so fields its kind does not carry stay empty.
    record->kind = kind->kind;
    switch (kind->fields) {
    case Fields::None: return parts.size() == 1;
    case Fields::Path: return parts.size() == 2 && Unhex(parts[1], &record->path) && !record->path.empty();
    case Fields::PathOther:
        return parts.size() == 3 && Unhex(parts[1], &record->path) && Unhex(parts[2], &record->other) &&
               !record->path.empty() && !record->other.empty();
    case Fields::PathOtherType:
        return parts.size() == 4 && Unhex(parts[1], &record->path) && Unhex(parts[2], &record->other) &&
               !record->path.empty() && !record->other.empty() && Number(parts[3], &record->type);
    case Fields::Value:
        // A kept value's line holds the word, key, value name, whether the value existed ("0" or
        // "1"), type and data. The name must have an even byte count, and the name and data may be
        // empty.
        if (parts.size() != 6 || (parts[3] != "0" && parts[3] != "1")) return false;
        record->existed = parts[3] == "1";
        return Unhex(parts[1], &record->path) && !record->path.empty() && Unhex(parts[2], &record->other) &&
               record->other.size() % 2 == 0 && Number(parts[4], &record->type) && Unhex(parts[5], &record->data);
    }
    return false;
}

// A part of a path between separators that names a folder entry and nothing else.
bool IsPlainPart(const std::string& part)
{
    // Backslashes are not checked here; IsBelow splits on them first and IsAllowedKey checks them
    // separately.
    if (part.empty() || part == "." || part == "..") return false;
    return platform::FindSeparator(part.c_str(), 0, ":/") == platform::kNoSeparator;
}

// True when offset at of text falls between two of its characters, not inside one.
bool IsCharacterBoundary(const std::string& text, std::size_t at)
{
    const char* start = text.c_str();
    const char* p = start;
    while (p < start + at && *p != '\0') p = platform::NextChar(p);
    // A step that jumps past at means at falls inside a character; an embedded NUL before at also
    // ends the walk short.
    return p == start + at;
}

// path is folder followed by "\" and one or more plain parts (exactly one when direct).
bool IsBelow(const std::string& path, const std::string& folder, bool direct)
{
    if (folder.empty() || path.size() <= folder.size() + 1) return false;
    if (path.compare(0, folder.size(), folder) != 0 || path[folder.size()] != '\\') return false;
    if (!IsCharacterBoundary(path, folder.size())) return false; // a "\" that is half of a character
    // "D:\Games\a\b" is below "D:\Games", but not directly. "D:\Games2\x" fails the separator
    // test, and a trailing "\" leaves an empty last part, which fails.
    std::size_t start = folder.size() + 1;
    int parts = 0;
    while (true) {
        std::size_t slash = platform::FindSeparator(path.c_str(), start, "\\");
        if (!IsPlainPart(path.substr(start, slash - start))) return false;
        ++parts;
        if (slash == platform::kNoSeparator) break;
        start = slash + 1;
    }
    return !direct || parts == 1;
}

bool IsDirectlyIn(const std::string& path, const std::vector<std::string>& folders)
{
    for (const auto& folder : folders)
        if (IsBelow(path, folder, true)) return true;
    return false;
}

// folder itself, or a folder above it below its drive root ("D:\a" for "D:\a\b").
bool IsInstallFolderOrAbove(const std::string& path, const std::string& folder)
{
    // With folder "D:\a\b", both "D:\a" and "D:\a\b" pass, while "D:\c" and the root "D:\" do not.
    // Each part must be plain, which is checked by treating the drive "D:" as the folder.
    if (path.size() < 4 || path[1] != ':' || path[2] != '\\') return false;
    if (!IsBelow(path, path.substr(0, 2), false)) return false;
    return path == folder || IsBelow(folder, path, false);
}

bool HasPrefixName(const std::string& path, const std::string& folder, const char* prefix)
{
    // The name must sit directly in the folder; only the prefix is matched, not the two digits
    // that IsOwnFolderName also requires.
    return IsBelow(path, folder, true) && path.compare(folder.size() + 1, std::strlen(prefix), prefix) == 0;
}

bool IsAllowedKey(const std::string& key, const JournalScope& scope)
{
    for (const auto& allowed : scope.keys)
        if (key == allowed) return true;
    // Otherwise the key must be keyPrefix followed by one more plain part with no backslash: with
    // prefix P, P + "name" passes and P + "a\b" does not.
    if (scope.keyPrefix.empty() || key.size() <= scope.keyPrefix.size()) return false;
    if (key.compare(0, scope.keyPrefix.size(), scope.keyPrefix) != 0) return false;
    return IsPlainPart(key.substr(scope.keyPrefix.size())) &&
           platform::FindSeparator(key.c_str(), scope.keyPrefix.size(), "\\") == platform::kNoSeparator;
}

} // namespace

bool IsOwnFolderName(const char* name)
{
    for (const char* prefix : {kStagingPrefix, kBackupPrefix}) {
        std::size_t length = std::strlen(prefix);
        if (std::strncmp(name, prefix, length) != 0) continue;
        const char* digits = name + length;
        // Exactly two digits must follow the prefix: prefix + "07" passes, while prefix + "7" and
        // prefix + "123" do not. The first prefix that matches decides the result.
        return digits[0] >= '0' && digits[0] <= '9' && digits[1] >= '0' && digits[1] <= '9' && digits[2] == '\0';
    }
    return false;
}

std::string JournalLine(const JournalRecord& record)
{
    const KindName* kind = FindKind(record.kind);
    // A Moved record with path "a" and other "b" gives "moved 61 62\n".
    std::string line = kind ? kind->word : "";
    auto field = [&line](const std::string& text) {
        line += ' ';
        line += text;
    };
    switch (kind ? kind->fields : Fields::None) {
    case Fields::None: break;
    case Fields::Path: field(Hex(record.path)); break;
    case Fields::PathOther:
        field(Hex(record.path));
        field(Hex(record.other));
        break;
    case Fields::PathOtherType:
        field(Hex(record.path));
        field(Hex(record.other));
        field(std::to_string(record.type));
        break;
    case Fields::Value:
        field(Hex(record.path));
        field(Hex(record.other));
        field(record.existed ? "1" : "0");
        field(std::to_string(record.type));
        field(Hex(record.data));
        break;
    }
    line += '\n';
    return line;
}

bool ParseJournal(const std::string& text, std::vector<JournalRecord>* records)
{
    records->clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) break; // the last record was being written
        JournalRecord record;
        // One malformed complete line fails the whole journal, though the records read before it
        // stay in *records; empty text gives no records.
        if (!ParseLine(text.substr(start, end - start), &record)) return false;
        records->push_back(record);
        start = end + 1;
    }
    return true;
}

bool IsJournalInScope(const std::vector<JournalRecord>& records, const JournalScope& scope)
{
    const std::string& install = scope.installFolder;
    // The staging and backup folders are noted as their records appear. Each may be named only
    // once, and a Moved or SetAside record passes only after its folder's record.
    std::string staging, backup;
    for (const auto& record : records) {
        const std::string& path = record.path;
        bool inInstall = IsBelow(path, install, false);
        bool ok = false;
        switch (record.kind) {
        case Kind::InstallFolderMade: ok = IsInstallFolderOrAbove(path, install); break;
        case Kind::Staging:
            ok = staging.empty() && HasPrefixName(path, install, kStagingPrefix);
            staging = path;
            break;
        case Kind::Backup:
            ok = backup.empty() && HasPrefixName(path, install, kBackupPrefix);
            backup = path;
            break;
        case Kind::Staged:
        case Kind::Committed: ok = true; break;
        case Kind::FolderMade:
        // A made folder or file must lie in the install folder or directly in one of
        // scope.outsideFolders.
        case Kind::FileMade: ok = inInstall || IsDirectlyIn(path, scope.outsideFolders); break;
        case Kind::FolderRemoved: ok = inInstall; break;
        case Kind::Moved: // a staged file to its place
            ok = !staging.empty() && IsBelow(path, staging, false) && IsBelow(record.other, install, false);
            break;
        case Kind::SetAside: // a name of the install, or a shortcut, into the backup
            ok = !backup.empty() && IsBelow(record.other, backup, true) &&
                 (inInstall || IsDirectlyIn(path, scope.outsideFolders));
            break;
        case Kind::KeyMade:
        case Kind::KeyRemoved: ok = IsAllowedKey(path, scope); break;
        case Kind::ValueKept:
            // Outside the allowed keys, only the run key's single value named runValueName may be
            // recorded.
            ok = IsAllowedKey(path, scope) || (path == scope.runKey && record.other == scope.runValueName);
            break;
        }
        // One record out of scope refuses the whole journal; a journal with no records passes.
        if (!ok) return false;
    }
    return true;
}

std::vector<RecoveryStep> PlanRecovery(const std::vector<JournalRecord>& records)
{
    using Step = RecoveryStep::Kind;
    std::vector<RecoveryStep> plan;
    bool committed = false;
    // A Committed record anywhere means the install's changes stand. Only the backup folders, then
    // the staging folders, and then the journal are removed.
    for (const auto& record : records) committed = committed || record.kind == Kind::Committed;
    if (committed) {
        for (Kind own : {Kind::Backup, Kind::Staging})
            for (const auto& record : records)
                if (record.kind == own) plan.push_back({Step::RemoveOwnFolder, record});
        plan.push_back({Step::RemoveJournal, {}});
        return plan;
    }
    // Otherwise each change is undone from last to first. For Staging, FolderMade and Moved
    // recorded in that order, the moved file goes back first, then the made folder is removed,
    // then the staging folder.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        switch (it->kind) {
        case Kind::Staging:
        case Kind::Backup: plan.push_back({Step::RemoveOwnFolder, *it}); break;
        case Kind::FolderMade: plan.push_back({Step::RemoveMadeFolder, *it}); break;
        case Kind::SetAside: plan.push_back({Step::PutBack, *it}); break;
        case Kind::Moved: plan.push_back({Step::MoveBack, *it}); break;
        case Kind::FolderRemoved: plan.push_back({Step::RecreateFolder, *it}); break;
        case Kind::FileMade: plan.push_back({Step::RemoveMadeFile, *it}); break;
        case Kind::KeyMade: plan.push_back({Step::RemoveMadeKey, *it}); break;
        case Kind::ValueKept: plan.push_back({Step::RestoreValue, *it}); break;
        case Kind::KeyRemoved: plan.push_back({Step::RecreateKey, *it}); break;
        case Kind::InstallFolderMade:
        case Kind::Staged:
        case Kind::Committed: break;
        }
    }
    // The journal lies in the install folder: it goes before the folders made for it.
    plan.push_back({Step::RemoveJournal, {}});
    // Made install folders are removed in reverse of their recording, so a folder recorded after
    // its parent is removed before it.
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        if (it->kind == Kind::InstallFolderMade) plan.push_back({Step::RemoveMadeFolder, *it});
    return plan;
}
