// The journal's records, their text, which journals are acted on, and what the next run does
// with a journal that a killed run left at each moment of the install.
#include "engine/install_journal.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = JournalRecord::Kind;
using Step = RecoveryStep::Kind;

// Every fixed record below names a path under this folder, its staging and backup folders, or the
// public desktop, which Scope lists as the only outside folder.
const std::string kFolder = "D:\\Games\\mv";
// The two-digit suffix is what IsOwnFolderName accepts for the install's own folders.
const std::string kStaging = kFolder + "\\~mvstage00";
const std::string kBackup = kFolder + "\\~mvback00";
const std::string kDesktop = "C:\\users\\Public\\Desktop";
// The entry lies directly under scope.keyPrefix, so it is in scope, while a key below it or one
// going up with .. is not.
const std::string kJournalEntry = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\mv";

// Describes what an install may touch: the install folder, the listed outside folders and keys,
// keys directly under keyPrefix, and only the named value under runKey. Every in-scope journal
// below must stay inside it.
JournalScope Scope()
{
    JournalScope scope;
    scope.installFolder = kFolder;
    scope.outsideFolders = {kDesktop};
    scope.keys = {"SOFTWARE\\kelto", "SOFTWARE\\kelto\\movani"};
    scope.keyPrefix = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
    scope.runKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    // The explicit length 12 keeps the embedded NUL bytes; without it the literal would stop at
    // the first NUL.
    scope.runValueName = std::string("m\0o\0v\0a\0n\0i\0", 12);
    return scope;
}

// Builds a record from a kind and up to two paths, with the remaining fields left at their
// defaults.
JournalRecord R(Kind kind, const std::string& path = {}, const std::string& other = {})
{
    return JournalRecord(kind, path, other);
}

// A journal at each moment of an update of D:\Games\mv, which a first install made along with D:\Games.
const JournalRecord kFolderMade = R(Kind::InstallFolderMade, "D:\\Games");
// Both folder records use InstallFolderMade, the parent first. Recovery removes them newest first:
// the install folder, then D:\Games.
const JournalRecord kInstallFolderMade = R(Kind::InstallFolderMade, kFolder);
const JournalRecord kStagingMade = R(Kind::Staging, kStaging);
const JournalRecord kBackupMade = R(Kind::Backup, kBackup);
const JournalRecord kStaged = R(Kind::Staged);
// Builds a SetAside record from the original name to its name in the backup folder, carrying
// FILE_ATTRIBUTE_ARCHIVE. kClientAside carries READONLY as well, so this field varies between
// records.
JournalRecord Aside(const std::string& path, const std::string& backup)
{
    return JournalRecord(Kind::SetAside, path, backup, false, FILE_ATTRIBUTE_ARCHIVE, {});
}
const JournalRecord kShortcutAside = Aside(kDesktop + "\\mv.lnk", kBackup + "\\00000");
// Uses all six fields; the value name and old data are built with explicit lengths so their NUL
// bytes survive.
const JournalRecord kEntryValue = {Kind::ValueKept, kJournalEntry, std::string("D\0N\0", 4), true, 1, std::string("o\0l\0d\0", 6)};
const JournalRecord kEntryRemoved = R(Kind::KeyRemoved, kJournalEntry);
const JournalRecord kConfigAside = Aside(kFolder + "\\config\\user.cfg", kBackup + "\\00001");
const JournalRecord kConfigRemoved = R(Kind::FolderRemoved, kFolder + "\\config");
const JournalRecord kConfigMade = R(Kind::FolderMade, kFolder + "\\config");
const JournalRecord kClientAside = JournalRecord(Kind::SetAside, kFolder + "\\movani.exe", kBackup + "\\00002", false,
                                                 FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, {});
const JournalRecord kClientPlaced = R(Kind::Moved, kStaging + "\\movani.exe", kFolder + "\\movani.exe");
const JournalRecord kDataMade = R(Kind::FileMade, kFolder + "\\uninstall.dat");
const JournalRecord kVendorKeyMade = R(Kind::KeyMade, "SOFTWARE\\kelto");
// Unlike kEntryValue, this value is recorded as not having existed, with 0 and empty data.
const JournalRecord kVendorValue = {Kind::ValueKept, "SOFTWARE\\kelto\\movani", std::string("p\0", 2), false, 0, ""};
const JournalRecord kCommitted = R(Kind::Committed);

TEST(InstallJournal, EveryRecordReadsBackAsWritten)
{
    const JournalRecord records[] = {
        kFolderMade, kStagingMade, kBackupMade, kStaged, kShortcutAside, kEntryValue, kEntryRemoved, kConfigAside,
        kConfigRemoved, kConfigMade, kClientPlaced, kDataMade, kVendorKeyMade, kVendorValue, kCommitted,
        // A default value with no data, and a path with GBK text and spaces.
        {Kind::ValueKept, kJournalEntry, "", true, 3, ""},
        R(Kind::FileMade, kFolder + "\\\xc4\xaa \xcd\xdf.lnk"),
    };
    std::string text;
    // Each record is written with JournalLine, the lines are joined and parsed back, and every
    // record must compare equal in the same order.
    for (const auto& record : records) text += JournalLine(record);
    std::vector<JournalRecord> read;
    ASSERT_TRUE(ParseJournal(text, &read));
    ASSERT_EQ(read.size(), std::size(records));
    for (std::size_t i = 0; i < read.size(); ++i) EXPECT_TRUE(read[i] == records[i]) << JournalLine(records[i]);
    // Fixes the exact text. A record without a path is its kind word and a newline; a path is
    // written as lower-case hex digits after the kind word.
    EXPECT_EQ(JournalLine(kStaged), "staged\n");
    EXPECT_EQ(JournalLine(R(Kind::Staging, "D:\\a")), "staging 443a5c61\n");
}

// Only a final line missing its newline is dropped, as a write a kill interrupted. An unknown
// kind, a bad field or a stray space anywhere makes the whole journal unreadable.
TEST(InstallJournal, ALastLineCutShortIsLeftOutAndAnyOtherDamageMakesItUnreadable)
{
    const std::string whole = JournalLine(kStagingMade) + JournalLine(kStaged);
    struct Case {
        std::string text;
        bool readable;
        std::size_t records;
    } cases[] = {
        {"", true, 0},
        {whole, true, 2},
        {whole + "committ", true, 2},               // the last record was being written
        {whole.substr(0, whole.size() - 3), true, 1}, // cut inside "staged"
        {"staged\nnonsense\n" + whole, false, 0},
        {"staging 443a5c6\n", false, 0},            // an odd count of hex digits
        {"staging 443A5C61\n", false, 0},           // only lower-case hex is written
        {"staging\n", false, 0},
        {"staging -\n", false, 0},                  // no path
        {"moved 61 -\n", false, 0},
        {"value-kept 61 - 2 1 -\n", false, 0},      // existed is 0 or 1
        {"value-kept 61 - 1 99999999999 -\n", false, 0},
        {"staged \n", false, 0},
    };
    // The record count is only checked when the text parses.
    for (const auto& c : cases) {
        std::vector<JournalRecord> read;
        EXPECT_EQ(ParseJournal(c.text, &read), c.readable) << c.text;
        if (c.readable) {
            EXPECT_EQ(read.size(), c.records) << c.text;
        }
    }
}

// A journal lies in the install folder, which others may be able to write: one that names
// anything the install never touches is not acted on.
TEST(InstallJournal, OnlyAJournalOfWhatTheInstallTouchesIsInScope)
{
    const std::vector<JournalRecord> prefix = {kStagingMade, kBackupMade};
    // A journal is in scope only if all of its records stay inside the scope. Staging and backup
    // must be own folders directly in the install folder. Set-aside names must come from the
    // folder or a listed outside folder into the top of the backup, after the backup exists.
    // Placements must run from staging into the folder. Keys must be listed ones or entries
    // directly under the prefix, and values under Run only the named one.
    struct Case {
        const char* what;
        std::vector<JournalRecord> records;
        bool inScope;
    } cases[] = {
        {"a whole update", {kFolderMade, kInstallFolderMade, kStagingMade, kBackupMade, kStaged, kShortcutAside,
                            kEntryValue, kEntryRemoved, kConfigAside, kConfigRemoved, kConfigMade, kClientAside,
                            kClientPlaced, kDataMade, kVendorKeyMade, kVendorValue, kCommitted}, true},
        {"the drive root made", {R(Kind::InstallFolderMade, "D:\\")}, false},
        {"another folder made", {R(Kind::InstallFolderMade, "D:\\Other")}, false},
        {"a folder beside made", {R(Kind::InstallFolderMade, "D:\\Games\\mv2")}, false},
        {"staging outside", {R(Kind::Staging, "D:\\~mvstage00")}, false},
        {"staging not ours", {R(Kind::Staging, kFolder + "\\config")}, false},
        {"two stagings", {kStagingMade, R(Kind::Staging, kFolder + "\\~mvstage01")}, false},
        {"a name set aside before the backup", {kClientAside, kBackupMade}, false},
        {"a name set aside below the backup", {kStagingMade, kBackupMade, Aside(kFolder + "\\a", kBackup + "\\x\\y")}, false},
        {"a name set aside from elsewhere", {kStagingMade, kBackupMade, Aside("C:\\Windows\\x.dll", kBackup + "\\00000")}, false},
        {"a name set aside from above", {kStagingMade, kBackupMade, Aside(kFolder + "\\..\\x", kBackup + "\\00000")}, false},
        {"a name set aside into the staging", {kStagingMade, kBackupMade, Aside(kFolder + "\\a", kStaging + "\\a")}, false},
        {"a placement elsewhere", {kStagingMade, kBackupMade, R(Kind::Moved, kStaging + "\\a", "C:\\Windows\\a")}, false},
        {"a placement from elsewhere", {kStagingMade, kBackupMade, R(Kind::Moved, "D:\\x", kFolder + "\\a")}, false},
        {"a file made elsewhere", {R(Kind::FileMade, "C:\\Windows\\x.dll")}, false},
        {"a file made below the desktop", {R(Kind::FileMade, kDesktop + "\\sub\\x.lnk")}, false},
        {"a file with a stream", {R(Kind::FileMade, kFolder + "\\a:b")}, false},
        {"a folder removed outside", {R(Kind::FolderRemoved, kDesktop + "\\sub")}, false},
        {"another key", {R(Kind::KeyMade, "SOFTWARE\\Classes\\x")}, false},
        {"a key below an entry", {R(Kind::KeyRemoved, kJournalEntry + "\\sub")}, false},
        {"an entry going up", {R(Kind::KeyRemoved, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\..")}, false},
        {"the Run value", {{Kind::ValueKept, "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                            std::string("m\0o\0v\0a\0n\0i\0", 12), false, 0, ""}}, true},
        {"another Run value", {{Kind::ValueKept, "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                                std::string("x\0", 2), true, 1, std::string("x\0", 2)}}, false},
    };
    // Each case is checked against a fresh Scope(), and its description names a failing case.
    for (const auto& c : cases) EXPECT_EQ(IsJournalInScope(c.records, Scope()), c.inScope) << c.what;
}

// 運 and 錦 end in the byte of "\" (DF 5C, E5 5C): a journal of a folder named with them is
// read by character, so a first install made there is undone, and half a character names nothing.
TEST(InstallJournal, AFolderOfCharactersEndingInTheByteOfABackslashIsInScope)
{
    // Rebuilds the scope around a folder named with those characters, where a byte-wise search for
    // a backslash would split a character.
    JournalScope scope = Scope();
    scope.installFolder = "D:\\錦運\\運";
    const std::string staging = scope.installFolder + "\\~mvstage00";
    struct Case {
        const char* what;
        std::vector<JournalRecord> records;
        bool inScope;
    } cases[] = {
        {"a first install", {R(Kind::InstallFolderMade, "D:\\錦運"), R(Kind::InstallFolderMade, scope.installFolder),
                             R(Kind::Staging, staging), R(Kind::FileMade, scope.installFolder + "\\uninstall.dat")}, true},
        {"half a character made", {R(Kind::InstallFolderMade, "D:\\錦\xdf")}, false},
        {"a file below a folder of them", {R(Kind::FileMade, scope.installFolder + "\\錦\\運")}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsJournalInScope(c.records, scope), c.inScope) << c.what;
}

// Only ~mvstage or ~mvback followed by exactly two decimal digits, in lower case, counts. One or
// three digits, a letter, another suffix, upper case or a missing ~ do not.
TEST(InstallJournal, OwnFolderNamesAreThePrefixesWithTwoDigits)
{
    const std::pair<const char*, bool> cases[] = {
        {"~mvstage00", true}, {"~mvback07", true}, {"~mvback99", true},  {"~mvback1", false},  {"~mvback100", false},
        {"~mvbackup", false}, {"~mvstage0a", false}, {"~mvjournal.tmp", false}, {"mvback00", false}, {"~MVBACK00", false},
    };
    // A failing case prints its name.
    for (const auto& [name, own] : cases) EXPECT_EQ(IsOwnFolderName(name), own) << name;
}

// The journal a killed run leaves at each moment, and what the next run does about it: undone
// in reverse before the commit record, cleared forwards after it.
TEST(InstallJournal, RecoveryAtEachMomentOfTheInstall)
{
    // removeJournal carries an empty record; every other step carries the record it undoes.
    const RecoveryStep removeJournal{Step::RemoveJournal, {}};
    const RecoveryStep removeStaging{Step::RemoveOwnFolder, kStagingMade};
    const RecoveryStep removeBackup{Step::RemoveOwnFolder, kBackupMade};
    const RecoveryStep removeInstallFolder{Step::RemoveMadeFolder, kInstallFolderMade};
    const RecoveryStep removeGames{Step::RemoveMadeFolder, kFolderMade};
    std::vector<JournalRecord> journal;
    // Each moment gives the records appended to the journal and the whole plan expected for the
    // journal as it then stands.
    struct Moment {
        const char* what;
        std::vector<JournalRecord> added;
        std::vector<RecoveryStep> plan;
    } moments[] = {
        {"the journal just made", {}, {removeJournal}},
        {"the folders noted", {kFolderMade, kInstallFolderMade}, {removeJournal, removeInstallFolder, removeGames}},
        {"staging made", {kStagingMade}, {removeStaging, removeJournal, removeInstallFolder, removeGames}},
        {"backup made", {kBackupMade}, {removeBackup, removeStaging, removeJournal, removeInstallFolder, removeGames}},
        {"staged", {kStaged}, {removeBackup, removeStaging, removeJournal, removeInstallFolder, removeGames}},
        {"earlier shortcut and entry set aside",
         {kShortcutAside, kEntryValue, kEntryRemoved},
         {{Step::RecreateKey, kEntryRemoved}, {Step::RestoreValue, kEntryValue}, {Step::PutBack, kShortcutAside},
          removeBackup, removeStaging, removeJournal, removeInstallFolder, removeGames}},
        {"cleanup done",
         {kConfigAside, kConfigRemoved},
         {{Step::RecreateFolder, kConfigRemoved}, {Step::PutBack, kConfigAside}, {Step::RecreateKey, kEntryRemoved},
          {Step::RestoreValue, kEntryValue}, {Step::PutBack, kShortcutAside}, removeBackup, removeStaging, removeJournal,
          removeInstallFolder, removeGames}},
        {"client files placed, data file and registration under way",
         {kConfigMade, kClientAside, kClientPlaced, kDataMade, kVendorKeyMade, kVendorValue},
         {{Step::RestoreValue, kVendorValue}, {Step::RemoveMadeKey, kVendorKeyMade}, {Step::RemoveMadeFile, kDataMade},
          {Step::MoveBack, kClientPlaced}, {Step::PutBack, kClientAside}, {Step::RemoveMadeFolder, kConfigMade},
          {Step::RecreateFolder, kConfigRemoved}, {Step::PutBack, kConfigAside}, {Step::RecreateKey, kEntryRemoved},
          {Step::RestoreValue, kEntryValue}, {Step::PutBack, kShortcutAside}, removeBackup, removeStaging, removeJournal,
          removeInstallFolder, removeGames}},
        {"committed", {kCommitted}, {removeBackup, removeStaging, removeJournal}},
    };
    for (const auto& moment : moments) {
        // Records accumulate across moments. After "staging made" the journal holds the two folder
        // records and staging. The plan removes the staging, then the journal, then the install
        // folder and D:\Games. The journal goes before the folder it lies in.
        journal.insert(journal.end(), moment.added.begin(), moment.added.end());
        // Before Committed, steps run newest first; a "staged" record adds none. Once Committed is
        // present, nothing is undone: only the backup, the staging and the journal are cleared.
        std::vector<RecoveryStep> plan = PlanRecovery(journal);
        ASSERT_EQ(plan.size(), moment.plan.size()) << moment.what;
        for (std::size_t i = 0; i < plan.size(); ++i)
            EXPECT_TRUE(plan[i] == moment.plan[i]) << moment.what << ": step " << i;
        // Every intermediate journal, the committed one included, must also pass the scope check,
        // since a journal out of scope is not acted on.
        EXPECT_TRUE(IsJournalInScope(journal, Scope())) << moment.what;
    }
}

} // namespace
