// The install's transaction on real files and registry keys of the prefix: a rollback puts back
// every byte it changed, a commit leaves only the new, and a journal left by a killed run is
// finished by the next one.
#include "engine/install_journal.h"
#include "engine/install_transaction.h"
#include "tests/support/installed_state.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Change = FolderChange::Kind;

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
    using Kind = JournalRecord::Kind;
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

} // namespace
