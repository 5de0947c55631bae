// Updates that cannot finish, each over an install made to look older with a user's settings
// file in config\: the earlier install stays as it was, every byte of it, with its uninstall
// entry, vendor value and desktop shortcut; and a setup killed at any moment is finished by the
// next run into the folder.
#include "engine/payload.h"
#include "tests/e2e/install_checks.h"
#include "tests/support/expected_install.h"
#include "tests/support/installed_state.h"
#include "tests/support/setup_build.h"
#include "tests/support/setup_run.h"
#include "tests/support/stub_log.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

const char kSampleShortcutFile[] = "莫瓦_Ondravel专版.lnk";

// Every name below folder with its bytes ("<dir>" for a folder, "<ro>" after a read-only file's).
void ListTree(const std::string& folder, const std::string& relative, std::map<std::string, std::string>& out)
{
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = data.cFileName;
        if (name == "." || name == "..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out[relative + name] = "<dir>";
            ListTree(folder + "\\" + name, relative + name + "\\", out);
        } else {
            out[relative + name] =
                ReadWholeFile(folder + "\\" + name) + (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY ? "<ro>" : "");
        }
    } while (FindNextFileA(find, &data));
    FindClose(find);
}

// What an update may not change when it cannot finish: the folder, byte for byte, the uninstall
// entry, the vendor value and the desktop shortcut.
struct EarlierInstall {
    std::map<std::string, std::string> files;
    std::map<std::string, std::wstring> entry;
    RegistryString vendor;
    std::string shortcut;

    static EarlierInstall Of(const std::string& folder)
    {
        EarlierInstall earlier;
        ListTree(folder, "", earlier.files);
        for (const auto& name : RegistryValueNames(HKEY_LOCAL_MACHINE, kUninstallEntryKey))
            earlier.entry[name] = ReadRegistryString(HKEY_LOCAL_MACHINE, kUninstallEntryKey, name).wide;
        earlier.vendor = ReadRegistryString(HKEY_LOCAL_MACHINE, kVendorKey, "path");
        earlier.shortcut = ReadWholeFile(DesktopFile(kSampleShortcutFile));
        return earlier;
    }
    void ExpectUnchanged(const std::string& folder, const char* what) const
    {
        EarlierInstall now = Of(folder);
        EXPECT_TRUE(now.files == files) << what << ": the folder changed";
        for (const auto& [name, bytes] : files)
            if (now.files.count(name) == 0 || now.files.at(name) != bytes) ADD_FAILURE() << what << ": " << name;
        for (const auto& [name, bytes] : now.files)
            if (files.count(name) == 0) ADD_FAILURE() << what << ": a new name " << name;
        EXPECT_TRUE(now.entry == entry) << what << ": the uninstall entry changed";
        EXPECT_TRUE(now.vendor.found && now.vendor.wide == vendor.wide && now.vendor.type == vendor.type) << what;
        EXPECT_FALSE(shortcut.empty()) << what;
        EXPECT_EQ(now.shortcut, shortcut) << what << ": the desktop shortcut changed";
    }
};

// An install into folder, then every client file changed in place to look like an older version
// (its size kept) and a settings file of the user's in config\.
void MakeOlderInstall(const std::string& folder)
{
    ASSERT_EQ(RunSetup("/verysilent x " + folder), 1);
    for (int i = 0; i < PayloadCatalogue.count; ++i) {
        HANDLE file = CreateFileA(InstalledFile(folder, i).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << PayloadCatalogue.slots[i];
        DWORD size = GetFileSize(file, nullptr), written = 0;
        const char older[] = "older!";
        WriteFile(file, older, size < 6 ? size : 6, &written, nullptr);
        CloseHandle(file);
    }
    ASSERT_TRUE(WriteWholeFile(folder + "\\config\\user.cfg", "the user's settings"));
}

// No name of the setup's own (staging, backup, journal, side files) is left in folder.
void ExpectNoNameOfTheSetup(const std::string& folder, const char* what)
{
    std::map<std::string, std::string> files;
    ListTree(folder, "", files);
    for (const auto& [name, bytes] : files)
        if (name.find("~mv") != std::string::npos) ADD_FAILURE() << what << ": " << name << " was left";
}

// The install log's last line, with its line end.
std::string InstallLogTail()
{
    std::string log = ReadWholeFile(kInstallLogFile);
    if (log.size() < 3) return log;
    std::size_t last = log.rfind("\r\n", log.size() - 3);
    return last == std::string::npos ? log : log.substr(last + 2);
}

class Update : public ::testing::Test {
protected:
    void SetUp() override { DeleteFileA(kStubLog); SetStubLog(kStubLog); }
    static std::vector<StubStart> Starts() { return ReadStubLog(kStubLog); }
};

// (a) A client file held open with no sharing cannot be replaced: the whole update is undone.
TEST_F(Update, HeldClientFileLeavesTheEarlierInstallAsItWas)
{
    MakeOlderInstall("D:\\mv");
    const EarlierInstall earlier = EarlierInstall::Of("D:\\mv");
    DeleteFileA(kStubLog);
    const std::string heldPath = InstalledFile("D:\\mv", CatalogueIndex("mvcore.dll"));
    HANDLE held = CreateFileA(heldPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(RunSetup("/verysilent x D:\\mv"), 3);
    CloseHandle(held);
    earlier.ExpectUnchanged("D:\\mv", "held file");
    const std::string tail = InstallLogTail();
    EXPECT_EQ(tail.rfind("write file error ", 0), 0u) << tail;
    EXPECT_NE(tail.find(" " + heldPath + "\r\n"), std::string::npos) << tail;
    auto starts = Starts();
    ASSERT_EQ(starts.size(), 1u) << "the start report only: no install report for an update that was undone";

    ASSERT_EQ(RunSetup("/verysilent x D:\\mv"), 1) << "with the file free again";
    ExpectCompleteInstall("D:\\mv");
    EXPECT_FALSE(FileExists("D:\\mv\\config\\user.cfg")) << "a whole update clears config\\ as every update does";
    ExpectNoNameOfTheSetup("D:\\mv", "second run");
}

// The running client keeps its log open as a log is kept (others may read, write and remove it):
// the update completes around it, and the backup's second name for it, which cannot go while it
// is held, goes with its folder when Windows next starts; the next run into the folder, with
// the log let go, removes the backup itself.
TEST_F(Update, AFileHeldThroughTheCommitLeavesNothingOfTheSetupForGood)
{
    ASSERT_EQ(RunSetup("/verysilent x D:\\mv"), 1);
    ASSERT_TRUE(MakeFolders("D:\\mv\\log"));
    ASSERT_TRUE(WriteWholeFile("D:\\mv\\log\\client.log", "the client's log"));
    HANDLE held = CreateFileA("D:\\mv\\log\\client.log", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ClearPendingRemovalsAtReboot();
    EXPECT_EQ(RunSetup("/verysilent x D:\\mv"), 1);
    ExpectCompleteInstall("D:\\mv");
    EXPECT_EQ(ReadWholeFile("D:\\mv\\log\\client.log"), "the client's log") << "a file in use keeps its content";
    // The backup's name of the held file, then the backup.
    const std::vector<std::string> pending = PendingRemovalsAtReboot();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].rfind("D:\\mv\\~mvback00\\", 0), 0u) << pending[0];
    EXPECT_EQ(ReadWholeFile(pending[0]), "the client's log") << "Wine: a held file cannot be replaced, nor so removed";
    EXPECT_EQ(pending[1], "D:\\mv\\~mvback00");
    CloseHandle(held);

    ASSERT_EQ(RunSetup("/verysilent x D:\\mv"), 1);
    ExpectCompleteInstall("D:\\mv");
    ExpectNoNameOfTheSetup("D:\\mv", "the next run");
}

// (b) tests/e2e/fixtures/Update.DriveWithoutRoomLeavesTheEarlierInstallAsItWas.sh mounts a
// 40 MiB tmpfs as E:. The client (about 22 MB) fits once, but not a second time beside itself.
TEST_F(Update, DriveWithoutRoomLeavesTheEarlierInstallAsItWas)
{
    if (!DirectoryExists("E:\\")) GTEST_SKIP() << "no small drive E: (the fixture could not mount a tmpfs)";
    MakeOlderInstall("E:\\mv");
    const EarlierInstall earlier = EarlierInstall::Of("E:\\mv");
    ULARGE_INTEGER free = {};
    ASSERT_TRUE(GetDiskFreeSpaceExA("E:\\", nullptr, nullptr, &free));
    ASSERT_LT(free.QuadPart, 21ull << 20) << "room for a second copy";
    EXPECT_EQ(RunSetup("/verysilent x E:\\mv"), 3);
    earlier.ExpectUnchanged("E:\\mv", "full drive");
    const std::string tail = InstallLogTail();
    EXPECT_EQ(tail.rfind("write file error 112 E:\\mv\\", 0), 0u) << tail;
    ULARGE_INTEGER after = {};
    ASSERT_TRUE(GetDiskFreeSpaceExA("E:\\", nullptr, nullptr, &after));
    EXPECT_EQ(after.QuadPart, free.QuadPart) << "the staged files are gone";
}

// A registry value that cannot be stored makes the install incomplete: the files, the entry
// and the shortcut go back too. The vendor key is made volatile here, and a volatile key takes
// no lasting subkey.
TEST_F(Update, RegistryWriteThatFailsUndoesTheWholeUpdate)
{
    MakeOlderInstall("D:\\mv");
    const EarlierInstall earlier = EarlierInstall::Of("D:\\mv");
    ASSERT_EQ(RegistryValueNames(HKEY_LOCAL_MACHINE, kVendorKey).size(), 1u);
    // The vendor key's parent again, volatile: the setup cannot make the vendor key below it.
    const REGSAM view = SetupUnderTest().registryView;
    const std::string parent = std::string(kVendorKey).substr(0, std::string(kVendorKey).rfind('\\'));
    ASSERT_EQ(RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kVendorKey, view, 0), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyExA(HKEY_LOCAL_MACHINE, parent.c_str(), view, 0), ERROR_SUCCESS);
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, parent.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS | view,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    DeleteFileA(kStubLog);

    EXPECT_EQ(RunSetup("/verysilent x D:\\mv"), 3);
    EarlierInstall now = EarlierInstall::Of("D:\\mv");
    EXPECT_TRUE(now.files == earlier.files) << "the folder changed";
    EXPECT_TRUE(now.entry == earlier.entry) << "the uninstall entry changed";
    EXPECT_EQ(now.shortcut, earlier.shortcut);
    EXPECT_FALSE(now.vendor.found);
    EXPECT_TRUE(RegistryKeyExists(HKEY_LOCAL_MACHINE, parent));
    EXPECT_NE(ReadWholeFile(kInstallLogFile).find("create key error 1021\r\n"), std::string::npos);
    EXPECT_EQ(Starts().size(), 1u) << "the start report only: no install report for an update that was undone";
}

// (d) A setup killed at each moment of an update; the next run finishes what it left and installs.
// One case per moment, so that the moments run side by side.
class UpdateKilled : public Update {
protected:
    // Many settings files widen the moments of the cleanup and of the backup's removal: with 400,
    // a 64-bit setup here takes about 1.25 s from the tenth file set aside to the commit and 0.4 s
    // to remove the backup, far more than a look every millisecond needs. Not many more: Wine
    // looks through a whole folder for each name the setup makes in it, so that the cost of a
    // set-aside grows with the square of the count (a 32-bit update here: 2.9 s of CPU with none,
    // 3.3 s with 400, 8.8 s with 1500).
    static void PlantSettings()
    {
        CreateDirectoryA("D:\\mv\\config", nullptr);
        for (int i = 0; i < 400; ++i) WriteWholeFile("D:\\mv\\config\\setting" + std::to_string(i) + ".cfg", "mine");
    }
    // Whether the journal has word yet. The setup only appends to it while it runs, so it is read
    // again only when its size changed: the wait looks every millisecond, and an open and a read
    // each time would take from the setup it waits on.
    static std::function<bool()> JournalGets(const char* word)
    {
        return [word, size = ~0ull, has = false]() mutable {
            const char journal[] = "D:\\mv\\~mvjournal.tmp";
            WIN32_FILE_ATTRIBUTE_DATA data;
            const unsigned long long now = GetFileAttributesExA(journal, GetFileExInfoStandard, &data)
                                               ? (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow
                                               : ~0ull;
            if (now != size) {
                size = now;
                has = ReadWholeFile(journal).find(word) != std::string::npos;
            }
            return has;
        };
    }
    static bool BackupUsed() { return FileExists("D:\\mv\\~mvback00\\00010"); }
    static bool Staging() { return FileExists("D:\\mv\\~mvstage00\\001"); }

    // Kills an update of an older install once `reached` holds, then checks that the next run completes it.
    static void KillWhenReachedThenRunAgain(const char* what, const std::function<bool()>& reached)
    {
        MakeOlderInstall("D:\\mv");
        PlantSettings();
        bool killed = false;
        for (int attempt = 0; attempt < 3 && !killed; ++attempt) {
            std::function<bool()> reachedNow = reached;  // whatever it learnt of the last run's files goes
            StartedSetup setup("/verysilent x D:\\mv");
            ASSERT_TRUE(setup.Started());
            // Whether the setup still runs is asked every 8 ms only: it is a question to the
            // wineserver, which the setup needs too, and a setup that ended early ends the wait soon enough.
            for (unsigned looks = 0; !reachedNow() && (looks % 8 != 0 || setup.Running()); ++looks) Sleep(1);
            killed = setup.Running();
            setup.Kill();
            if (!killed) PlantSettings();
        }
        EXPECT_TRUE(killed) << "never killed " << what;
        ASSERT_EQ(RunSetup("/verysilent x D:\\mv"), 1) << what;
        ExpectCompleteInstall("D:\\mv");
        EXPECT_TRUE(ReadWholeFile("D:\\mv\\uninstall.dat") == ExpectedUninstallData()) << what;
        ExpectRegistration("D:\\mv");
        ExpectShortcut({DesktopFile(kSampleShortcutFile), "D:\\mv\\movani.exe"});
        ExpectNoNameOfTheSetup("D:\\mv", what);
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA("D:\\mv\\config\\setting*", &data);
        EXPECT_EQ(find, INVALID_HANDLE_VALUE) << what << ": config\\ is cleared by the whole update";
        if (find != INVALID_HANDLE_VALUE) FindClose(find);
    }
};

TEST_F(UpdateKilled, WhileTheClientIsStaged) { KillWhenReachedThenRunAgain("while the client is staged", Staging); }

TEST_F(UpdateKilled, StagedBeforeTheCommit)
{
    KillWhenReachedThenRunAgain("staged, before the commit", JournalGets("\nstaged\n"));
}

TEST_F(UpdateKilled, WhileTheCleanupSetsFilesAside) { KillWhenReachedThenRunAgain("while the cleanup sets files aside", BackupUsed); }

TEST_F(UpdateKilled, WithClientFilesAndDataFileInPlace)
{
    KillWhenReachedThenRunAgain("client files and data file in place", JournalGets("file-made "));
}

TEST_F(UpdateKilled, CommittedWhileTheBackupIsRemoved)
{
    KillWhenReachedThenRunAgain("committed, while the backup is removed", JournalGets("\ncommitted\n"));
}

} // namespace
