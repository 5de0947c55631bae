// The install's transaction on real files and registry keys of the prefix: a rollback puts back
// every byte it changed, a commit leaves only the new, and a journal left by a killed run is
// finished by the next one.
#include "engine/install_journal.h"
#include "engine/install_transaction.h"
#include "engine/payload.h"
#include "engine/uninstall_data.h"
#include "platform/file_system.h"
#include "tests/support/installed_state.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Change = FolderChange::Kind;
using Kind = JournalRecord::Kind;

const char kEntry[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\tx-test";
const char kEntryBeside[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\tx-test_is1";

// Every file below folder with its bytes, and every folder (value "<dir>").
void Snapshot(const std::string& folder, const std::string& relative, std::map<std::string, std::string>& out)
{
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = data.cFileName;
        if (name == "." || name == "..") continue;
        std::string path = folder + "\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out[relative + name] = "<dir>";
            Snapshot(path, relative + name + "\\", out);
        } else {
            out[relative + name] = ReadWholeFile(path) + (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY ? "<ro>" : "");
        }
    } while (FindNextFileA(find, &data));
    FindClose(find);
}

std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> out;
    Snapshot(folder, "", out);
    return out;
}

class Transaction : public ::testing::Test {
protected:
    Transaction() : scratch_("transaction"), folder_(scratch_ / "mv") {}
    void SetUp() override
    {
        Clean();
        ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA((folder_ + "\\config").c_str(), nullptr));
        ASSERT_TRUE(WriteWholeFile(folder_ + "\\movani.exe", "old client"));
        ASSERT_TRUE(WriteWholeFile(folder_ + "\\config\\user.cfg", "the user's settings"));
        ASSERT_TRUE(WriteWholeFile(folder_ + "\\old.dll", "read-only old file"));
        ASSERT_TRUE(SetFileAttributesA((folder_ + "\\old.dll").c_str(), FILE_ATTRIBUTE_READONLY));
        ASSERT_TRUE(PlantRegistryString(HKEY_LOCAL_MACHINE, kEntry, "DisplayName", "earlier"));
        ASSERT_TRUE(PlantRegistryString(HKEY_LOCAL_MACHINE, kEntry, "Publisher", "earlier publisher"));
    }
    void TearDown() override
    {
        SetFileAttributesA((folder_ + "\\old.dll").c_str(), FILE_ATTRIBUTE_NORMAL);
        Clean();
    }
    static void Clean()
    {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEntry);
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEntryBeside);
    }
    // Everything an update changes, through tx: the earlier entry removed, config\ cleared, the
    // two client files replaced by staged ones, a new file made and registry values written.
    void Update(InstallTransaction& tx)
    {
        UnwrittenFile failed;
        ASSERT_TRUE(tx.Begin(&failed)) << failed.path << " " << failed.error;
        const std::string staging = tx.StagingFolder();
        ASSERT_TRUE(WriteWholeFile(staging + "\\movani.exe", "new client"));
        ASSERT_TRUE(WriteWholeFile(staging + "\\old.dll", "new library"));
        ASSERT_TRUE(tx.MarkStaged());
        ASSERT_TRUE(tx.RemoveKeys({kEntry}));
        ASSERT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kEntry));
        ASSERT_TRUE(tx.Apply({{Change::SetAside, folder_ + "\\config\\user.cfg", {}},
                              {Change::RemoveFolder, folder_ + "\\config", {}}},
                             false));
        ASSERT_FALSE(DirectoryExists(folder_ + "\\config"));
        ASSERT_TRUE(tx.Apply({{Change::MakeFolder, folder_ + "\\data", {}},
                              {Change::SetAsideFile, folder_ + "\\movani.exe", {}},
                              {Change::Place, folder_ + "\\movani.exe", staging + "\\movani.exe"},
                              {Change::Place, folder_ + "\\old.dll", staging + "\\old.dll"},
                              {Change::MakeFile, folder_ + "\\uninstall.dat", {}}},
                             true, &failed))
            << failed.path << " " << failed.error;
        ASSERT_TRUE(WriteWholeFile(folder_ + "\\uninstall.dat", "new data"));
        ASSERT_TRUE(tx.KeepValues({{kEntry, L"DisplayName"}, {kEntryBeside, L"DisplayName"}}));
        ASSERT_TRUE(PlantRegistryString(HKEY_LOCAL_MACHINE, kEntry, "DisplayName", "new"));
        ASSERT_TRUE(PlantRegistryString(HKEY_LOCAL_MACHINE, kEntryBeside, "DisplayName", "new"));
        EXPECT_EQ(ReadWholeFile(folder_ + "\\movani.exe"), "new client");
    }
    TestFolder scratch_;
    std::string folder_;
};

TEST_F(Transaction, RollBackPutsBackEveryByteAndKey)
{
    const auto before = Snapshot(folder_);
    {
        InstallTransaction tx(folder_.c_str());
        Update(tx);
        tx.RollBack();
    }
    EXPECT_EQ(Snapshot(folder_), before);
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, kEntry, "DisplayName").text, "earlier");
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, kEntry, "Publisher").text, "earlier publisher");
    EXPECT_EQ(RegistryValueNames(HKEY_LOCAL_MACHINE, kEntry).size(), 2u);
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kEntryBeside)) << "a key the install made goes again";
}

TEST_F(Transaction, ATransactionNeitherCommittedNorRolledBackIsRolledBackWhenItEnds)
{
    const auto before = Snapshot(folder_);
    {
        InstallTransaction tx(folder_.c_str());
        Update(tx);
    }
    EXPECT_EQ(Snapshot(folder_), before);
}

TEST_F(Transaction, CommitLeavesOnlyTheNew)
{
    {
        InstallTransaction tx(folder_.c_str());
        Update(tx);
        EXPECT_TRUE(tx.Commit());
    }
    const std::map<std::string, std::string> after = {
        {"data", "<dir>"}, {"movani.exe", "new client"}, {"old.dll", "new library"}, {"uninstall.dat", "new data"}};
    EXPECT_EQ(Snapshot(folder_), after);
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, kEntry, "DisplayName").text, "new");
    EXPECT_FALSE(ReadRegistryString(HKEY_LOCAL_MACHINE, kEntry, "Publisher").found);
}

// A first install that cannot finish leaves no folder: the install folder and the folder above
// it that it made go again.
TEST_F(Transaction, RollBackRemovesTheFoldersItMade)
{
    const std::string deep = scratch_ / "new\\mv";
    {
        InstallTransaction tx(deep.c_str());
        UnwrittenFile failed;
        ASSERT_TRUE(tx.Begin(&failed));
        ASSERT_TRUE(WriteWholeFile(tx.StagingFolder() + "\\movani.exe", "new client"));
        EXPECT_TRUE(FileExists(deep + "\\" + kJournalName));
    }
    EXPECT_FALSE(DirectoryExists(scratch_ / "new"));
}

// A held file cannot be set aside: a change that must succeed fails with its path and code.
TEST_F(Transaction, AHeldFileFailsTheChangeAndNamesItself)
{
    const auto before = Snapshot(folder_);
    HANDLE held = CreateFileA((folder_ + "\\movani.exe").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    InstallTransaction tx(folder_.c_str());
    UnwrittenFile failed;
    ASSERT_TRUE(tx.Begin(&failed));
    EXPECT_FALSE(tx.Apply({{Change::SetAsideFile, folder_ + "\\old.dll", {}},
                           {Change::SetAsideFile, folder_ + "\\movani.exe", {}}},
                          true, &failed));
    EXPECT_EQ(failed.path, folder_ + "\\movani.exe");
    EXPECT_NE(failed.error, 0);
    tx.RollBack();
    CloseHandle(held);
    EXPECT_EQ(Snapshot(folder_), before);
}

// What a killed run left, written out as the run would have, and what the next run makes of it.
TEST_F(Transaction, TheNextRunFinishesWhatAKilledRunLeft)
{
    const std::string staging = folder_ + "\\~mvstage00", backup = folder_ + "\\~mvback00";
    const std::string journal = folder_ + "\\" + kJournalName;
    const JournalRecord stagingMade{Kind::Staging, staging}, backupMade{Kind::Backup, backup};
    const JournalRecord aside(Kind::SetAside, folder_ + "\\movani.exe", backup + "\\00000", false, FILE_ATTRIBUTE_ARCHIVE, {});
    const JournalRecord placed{Kind::Moved, staging + "\\movani.exe", folder_ + "\\movani.exe"};
    struct Case {
        const char* what;
        std::vector<JournalRecord> records;
        bool moved, placedDone;
        std::string client; // movani.exe after the next run finished
    } cases[] = {
        {"killed while staging", {stagingMade, backupMade}, false, false, "old client"},
        {"killed between the two renames", {stagingMade, backupMade, {Kind::Staged}, aside, placed}, true, false,
         "old client"},
        {"killed after the placement", {stagingMade, backupMade, {Kind::Staged}, aside, placed}, true, true, "old client"},
        {"killed while clearing up", {stagingMade, backupMade, {Kind::Staged}, aside, placed, {Kind::Committed}}, true, true,
         "new client"},
        {"a journal naming what the install never touches",
         {stagingMade, backupMade, {Kind::SetAside, "C:\\windows\\win.ini", backup + "\\00000", false, 0, {}}}, false, false,
         "old client"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(CreateDirectoryA(staging.c_str(), nullptr)) << c.what;
        ASSERT_TRUE(CreateDirectoryA(backup.c_str(), nullptr)) << c.what;
        ASSERT_TRUE(WriteWholeFile(staging + "\\movani.exe", "new client"));
        if (c.moved) {
            ASSERT_TRUE(MoveFileA((folder_ + "\\movani.exe").c_str(), (backup + "\\00000").c_str()));
        }
        if (c.placedDone) {
            ASSERT_TRUE(MoveFileA((staging + "\\movani.exe").c_str(), (folder_ + "\\movani.exe").c_str()));
        }
        std::string text;
        for (const auto& record : c.records) text += JournalLine(record);
        ASSERT_TRUE(WriteWholeFile(journal, text + "moved 6"));

        EXPECT_TRUE(FinishInterruptedInstall(folder_)) << c.what;
        EXPECT_EQ(ReadWholeFile(folder_ + "\\movani.exe"), c.client) << c.what;
        EXPECT_FALSE(FileExists(journal)) << c.what;
        bool trusted = std::string(c.what).find("never") == std::string::npos;
        EXPECT_EQ(DirectoryExists(staging), !trusted) << c.what;
        EXPECT_EQ(DirectoryExists(backup), !trusted) << c.what;
        EXPECT_EQ(ReadWholeFile(folder_ + "\\config\\user.cfg"), "the user's settings") << c.what;
        if (!trusted) {
            DeleteFileA((staging + "\\movani.exe").c_str());
            RemoveDirectoryA(staging.c_str());
            RemoveDirectoryA(backup.c_str());
        }
        ASSERT_TRUE(WriteWholeFile(folder_ + "\\movani.exe", "old client"));
    }
}

// Which file a handle or a name opens: the volume's number for it.
std::pair<DWORD, DWORD> FileIdOf(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info = {};
    GetFileInformationByHandle(file, &info);
    return {info.nFileIndexHigh, info.nFileIndexLow};
}

std::pair<DWORD, DWORD> FileIdOf(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
    auto id = FileIdOf(file);
    CloseHandle(file);
    return id;
}

// The text of a file another handle writes.
std::string ReadShared(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    char buffer[65536];
    DWORD got = 0;
    std::string text;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    CloseHandle(file);
    return text;
}

// A power cut right after the commit must find whole files: every staged file reached the disk,
// each once, before the journal said "staged", and the data file before it said "committed",
// the moment from which a killed run is finished forwards and the earlier files are let go.
TEST_F(Transaction, StagedFilesAndTheDataFileReachTheDiskBeforeTheJournalLetsGo)
{
    struct Flush {
        std::pair<DWORD, DWORD> file;
        bool staged, committed; // what the journal said then
    };
    std::vector<Flush> flushes;
    const std::string journal = folder_ + "\\" + kJournalName;
    platform::WatchFlushes([&](HANDLE file) {
        const std::string text = ReadShared(journal);
        flushes.push_back({FileIdOf(file), text.find("\nstaged\n") != std::string::npos,
                           text.find("\ncommitted\n") != std::string::npos});
    });
    {
        InstallTransaction tx(folder_.c_str());
        UnwrittenFile failed;
        UnwrittenFiles unwritten;
        ASSERT_TRUE(tx.Begin(&failed));
        ASSERT_TRUE(StagePayload(folder_.c_str(), tx, unwritten, 2)) << "the test program carries two payload files";
        const std::string staging = tx.StagingFolder();
        ASSERT_TRUE(tx.Apply({{Change::Place, folder_ + "\\movani.exe", staging + "\\" + StagedName(0)},
                              {Change::Place, folder_ + "\\old.dll", staging + "\\" + StagedName(1)}},
                             true, &failed));
        ASSERT_TRUE(ReplaceUninstallData(folder_.c_str(), tx));
        ASSERT_TRUE(tx.Commit());
    }
    platform::WatchFlushes(nullptr);
    ASSERT_FALSE(flushes.empty());
    EXPECT_TRUE(flushes.back().committed) << "the commit record is flushed too";
    struct Expected {
        const char* name;
        bool Flush::*notYet; // what the journal may not have said at the file's flush
    } expected[] = {{"movani.exe", &Flush::staged}, {"old.dll", &Flush::staged}, {"uninstall.dat", &Flush::committed}};
    for (const auto& e : expected) {
        const auto id = FileIdOf(folder_ + "\\" + e.name);
        int count = 0;
        for (const Flush& flush : flushes) {
            if (flush.file != id) continue;
            ++count;
            EXPECT_FALSE(flush.*e.notYet) << e.name << " was flushed after the journal moved on";
        }
        EXPECT_EQ(count, 1) << e.name;
    }
}

// Folders of the setup's own that an earlier run could not remove (a file a program held) go
// with the next run into the folder; a file still held goes, with its folder, when Windows next
// starts. Names that are not the setup's own stay.
TEST_F(Transaction, TheNextRunRemovesTheFoldersAnEarlierRunCouldNot)
{
    ClearPendingRemovalsAtReboot();
    for (const char* name : {"~mvback00", "~mvstage03", "~mvbackup", "~mvback7"}) {
        ASSERT_TRUE(CreateDirectoryA((folder_ + "\\" + name).c_str(), nullptr));
        ASSERT_TRUE(WriteWholeFile(folder_ + "\\" + name + "\\00000", "an earlier file"));
    }
    const std::string held = folder_ + "\\~mvback00\\00000";
    // As a running program holds its own file: it may be renamed and deleted, but not replaced.
    HANDLE file = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    auto nextRun = [this] {
        InstallTransaction tx(folder_.c_str());
        UnwrittenFile failed;
        EXPECT_TRUE(tx.Begin(&failed)) << failed.path;
    }; // and nothing else: rolled back
    nextRun();
    EXPECT_FALSE(DirectoryExists(folder_ + "\\~mvstage03"));
    EXPECT_TRUE(FileExists(folder_ + "\\~mvbackup\\00000"));
    EXPECT_TRUE(FileExists(folder_ + "\\~mvback7\\00000"));
    EXPECT_EQ(ReadWholeFile(folder_ + "\\config\\user.cfg"), "the user's settings");
    EXPECT_TRUE(FileExists(held)) << "Wine: a file held open cannot be replaced, nor so removed";
    const std::vector<std::string> expected = {held, folder_ + "\\~mvback00"};
    EXPECT_EQ(PendingRemovalsAtReboot(), expected) << "the file, then its folder";
    CloseHandle(file);
    nextRun();
    EXPECT_FALSE(DirectoryExists(folder_ + "\\~mvback00")) << "the next run, with the file let go";
    EXPECT_FALSE(DirectoryExists(folder_ + "\\~mvback01")) << "nor its own";
    ClearPendingRemovalsAtReboot();
    for (const char* name : {"~mvbackup", "~mvback7"}) {
        DeleteFileA((folder_ + "\\" + name + "\\00000").c_str());
        RemoveDirectoryA((folder_ + "\\" + name).c_str());
    }
}

} // namespace
