// The install's journal: what a run made, moved aside or replaced, one record a line, written
// before the change it describes. The next run into the same folder reads it to finish what a
// killed run left: a commit that had not completed is undone, one that had is cleared up.
// Pure logic: the records, their text, which records a journal may hold, and the order in which
// they are undone. The transaction (engine/install_transaction.h) does the file system work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Names of the setup's own, directly in the install folder.
inline constexpr char kJournalName[] = "~mvjournal.tmp";
inline constexpr char kStagingPrefix[] = "~mvstage";
inline constexpr char kBackupPrefix[] = "~mvback";
// True for the name of a folder of the setup's own: the staging or backup prefix, two digits.
bool IsOwnFolderName(const char* name);
// The longest name of the setup's own below the install folder ("~mvback00\00000"), which the
// install folder must leave room for as it does for the client's files.
inline constexpr std::size_t kLongestOwnName = 15;

struct JournalRecord {
    enum class Kind {
        InstallFolderMade, // path: the install folder or a folder above it, made by this run
        Staging,           // path: the staging folder, made by this run
        Backup,            // path: the backup folder, made by this run
        Staged,            // every client file is written whole in the staging folder
        FolderMade,        // path: a folder about to be made where nothing stands
        SetAside,          // path is about to be kept as other, a backup name (type: its attributes)
        Moved,             // path, a staged file, is about to be renamed over other, its place
        FolderRemoved,     // path: an emptied folder about to be removed
        FileMade,          // path: a file about to be written where nothing stands
        KeyMade,           // path: a registry key below HKEY_LOCAL_MACHINE about to be made
        ValueKept,         // path, other (the value name, UTF-16LE), existed, type, data: as it was
        KeyRemoved,        // path: a key about to be removed, its values kept just before
        Committed,         // everything is in place: only the backup and staging are left
    };
    JournalRecord() = default;
    JournalRecord(Kind k, std::string p = {}, std::string o = {}) : kind(k), path(std::move(p)), other(std::move(o)) {}
    JournalRecord(Kind k, std::string p, std::string o, bool e, std::uint32_t t, std::string d)
        : kind(k), path(std::move(p)), other(std::move(o)), existed(e), type(t), data(std::move(d))
    {
    }

    Kind kind = Kind::Staged;
    std::string path;
    std::string other;
    bool existed = false;
    std::uint32_t type = 0;
    std::string data;

    bool operator==(const JournalRecord&) const = default;
};

// One line of the journal, ending in "\n": a word for the kind, then its fields (texts in hex,
// numbers in decimal, "-" for an empty text).
std::string JournalLine(const JournalRecord& record);
// The records of a journal's text. A last line without its "\n" (a write cut short) is left
// out; any other line that is not a record makes the whole text unreadable (false).
bool ParseJournal(const std::string& text, std::vector<JournalRecord>* records);

// Where the records of a journal may point: a journal lies in a folder that others may be able
// to write, so one that names anything else is not acted on.
struct JournalScope {
    std::string installFolder;               // backslashes, no trailing one
    std::vector<std::string> outsideFolders; // whose direct entries the install replaces (shortcuts)
    std::vector<std::string> keys;           // registry keys the install writes or makes
    std::string keyPrefix;                   // "<prefix><plain name>" keys: earlier uninstall entries
    std::string runKey;                      // where only the value runValueName may be kept
    std::string runValueName;                // UTF-16LE bytes
};
// True when every record names only what the install itself makes, moves or writes there, and
// a Staging and Backup record each come at most once, before any record that uses them.
bool IsJournalInScope(const std::vector<JournalRecord>& records, const JournalScope& scope);

// What the next run does about one record, in the order of the plan.
struct RecoveryStep {
    enum class Kind {
        PutBack,          // record.other goes back under record.path, unless the name still holds it
        MoveBack,         // record.other, if it stands and record.path does not, goes back to record.path
        RemoveMadeFolder, // record.path, if empty
        RecreateFolder,   // record.path, if missing
        RemoveMadeFile,   // record.path
        RemoveMadeKey,    // record.path, if it holds no value and no key
        RestoreValue,     // as record keeps it: stored again, or deleted when it did not exist
        RecreateKey,      // record.path, if missing
        RemoveOwnFolder,  // record.path with everything in it, never entering a link
        RemoveJournal,
    };
    Kind kind;
    JournalRecord record;

    bool operator==(const RecoveryStep&) const = default;
};
// A committed journal: its backup and staging folders are removed, then the journal. Any
// other: every record is undone in reverse order, then the journal goes, then the folders the
// run made for the install folder.
std::vector<RecoveryStep> PlanRecovery(const std::vector<JournalRecord>& records);
