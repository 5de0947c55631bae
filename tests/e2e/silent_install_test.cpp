// The real setup.exe, run silently in a fresh prefix (D: is the prefix's drive_d).
#include "engine/payload.h"
#include "tests/support/expected_install.h"
#include "tests/support/installed_state.h"
#include "tests/support/setup_run.h"
#include "tests/support/stub_log.h"
#include "tests/support/test_folder.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

namespace {

const char kDefaultFolder[] = "C:\\Program Files\\movani4826_pwke";
const char kStubLog[] = "C:\\stub.log";

std::string Backslashed(std::string path)
{
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::string PayloadFile(int i) { return BuildDir() + "\\payload\\" + Backslashed(PayloadCatalogue.slots[i]); }
std::string InstalledFile(const std::string& folder, int i) { return folder + "\\" + Backslashed(PayloadCatalogue.slots[i]); }

// Every catalogue file is installed with the payload's exact bytes, except those named in `except`.
void ExpectCompleteInstall(const std::string& folder, const std::string& except = "")
{
    ASSERT_EQ(PayloadCatalogue.count, 107);
    int same = 0;
    for (int i = 0; i < PayloadCatalogue.count; ++i) {
        if (except == PayloadCatalogue.slots[i]) continue;
        ASSERT_TRUE(FileExists(PayloadFile(i))) << PayloadFile(i);
        EXPECT_TRUE(ReadWholeFile(InstalledFile(folder, i)) == ReadWholeFile(PayloadFile(i))) << PayloadCatalogue.slots[i];
        ++same;
    }
    EXPECT_EQ(same, except.empty() ? 107 : 106);
}

// Each value has its exact data, type and size. The setup passes a size without the terminator;
// the registry then stores the terminator too, because the UTF-16 unit after the given size in
// the setup's zero-filled buffer is 0 (Windows NT does this and Wine copies it), so every size
// reads back 2 bytes larger. The size the setup computes is checked in the unit tests.
void ExpectRegistration(const std::string& folder)
{
    for (const auto& value : ExpectedRegistration(folder, false)) {
        RegistryString stored = ReadRegistryString(HKEY_LOCAL_MACHINE, value.key, value.name);
        ASSERT_TRUE(stored.found) << value.name;
        EXPECT_EQ(stored.type, static_cast<DWORD>(REG_SZ)) << value.name;
        EXPECT_EQ(stored.text, value.data) << value.name;
        EXPECT_EQ(stored.wide.size(), value.units) << value.name;
        EXPECT_EQ(stored.sizeBytes, 2 * value.units + 2) << value.name;
    }
}

// Each shortcut starts its target in the target's folder, shown normally, and sets nothing else.
void ExpectShortcut(const ExpectedShortcut& expected)
{
    Shortcut shortcut = ReadShortcut(expected.link);
    ASSERT_TRUE(shortcut.loaded) << expected.link;
    EXPECT_EQ(shortcut.target, expected.target) << expected.link;
    EXPECT_EQ(shortcut.workingDirectory, expected.target.substr(0, expected.target.rfind('\\'))) << expected.link;
    EXPECT_EQ(shortcut.showCommand, SW_SHOWNORMAL) << expected.link;
    EXPECT_EQ(shortcut.arguments, "") << expected.link;
    EXPECT_EQ(shortcut.description, "") << expected.link;
    EXPECT_EQ(shortcut.iconLocation, "") << expected.link;
    EXPECT_EQ(shortcut.hotKey, 0) << expected.link;
}

// A Windows 7 profile has the Quick Launch and pinned-taskbar folders; a fresh prefix lacks them.
void MakeQuickLaunchFolders() { ASSERT_TRUE(MakeFolders(QuickLaunchFolder() + "\\User Pinned\\TaskBar")); }

std::string DesktopFile(const std::string& name)
{
    return SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\" + name;
}

std::string UninstallKey(const std::string& name)
{
    return "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + name;
}

class SilentInstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeleteFileA(kStubLog);
        SetStubLog(kStubLog);
    }
    std::vector<StubStart> Starts() { return ReadStubLog(kStubLog); }
};

// The whole observable result of a silent install into a fresh prefix.
TEST_F(SilentInstall, DefaultFolderGetsTheWholeInstall)
{
    MakeQuickLaunchFolders();
    ASSERT_EQ(RunSetup("/verysilent"), 1);
    ExpectCompleteInstall(kDefaultFolder);

    ExpectRegistration(kDefaultFolder);
    std::vector<std::string> names = RegistryValueNames(HKEY_LOCAL_MACHINE, kUninstallEntryKey);
    EXPECT_EQ(names.size(), 9u) << "the uninstall entry holds nothing else";
    EXPECT_FALSE(ReadRegistryString(HKEY_LOCAL_MACHINE, kRunKeyPath, "movani").found)
        << "silent mode never registers the client to start with Windows";

    std::string log = std::string(kDefaultFolder) + "\\uninstall.dat\r\ncreate file succeed\r\n";
    for (const auto& value : ExpectedRegistration(kDefaultFolder, false)) log += ExpectedValueLogLines(value.data, value.units);
    EXPECT_EQ(ReadWholeFile(kInstallLogFile), log);

    EXPECT_TRUE(ReadWholeFile(std::string(kDefaultFolder) + "\\uninstall.dat") == ExpectedUninstallData());

    for (const auto& shortcut : ExpectedShortcuts(kDefaultFolder)) ExpectShortcut(shortcut);

    auto starts = Starts();
    ASSERT_EQ(starts.size(), 2u) << "the pin request starts no program";
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    EXPECT_EQ(starts[0].module.rfind(std::string(temp) + "Col", 0), 0u) << starts[0].module;
    EXPECT_EQ(starts[0].commandLine, "\"" + starts[0].module + "\" 68635409_4826/2.4400.12900_n/2 startinstall");
    EXPECT_EQ(starts[1].module, std::string(kDefaultFolder) + "\\Tallyport.exe");
    EXPECT_EQ(starts[1].commandLine,
              "\"C:/Program Files/movani4826_pwke/Tallyport.exe\" 68635409_4826/2.4400.12900_n/0 install");
}

TEST_F(SilentInstall, VendorKeySelectsInstallReportCodeOne)
{
    HKEY key;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\kelto", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RunSetup("/verysilent"), 1);
    auto starts = Starts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].commandLine,
              "\"C:/Program Files/movani4826_pwke/Tallyport.exe\" 68635409_4826/2.4400.12900_n/1 install");
}

TEST_F(SilentInstall, ExplicitFolderTakesQuestionMarksAsSpaces)
{
    ASSERT_EQ(RunSetup("/verysilent x D:\\Games?Folder"), 1);
    ExpectCompleteInstall("D:\\Games Folder");
    EXPECT_FALSE(DirectoryExists(kDefaultFolder));
    auto starts = Starts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].module, "D:\\Games Folder\\Tallyport.exe");
}

// A refused folder would have put the cleanup list at a drive root: nothing may happen at all.
TEST_F(SilentInstall, RefusedFoldersChangeNothing)
{
    CreateDirectoryA("D:\\config", nullptr);
    ASSERT_TRUE(WriteWholeFile("D:\\config\\keep.cfg", "keep"));
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string refused[] = {
        "\"\"", "D:", "D:\\", "relative\\folder", "\\\\server\\share\\movani", "D:\\Games\\..",
        "D:\\" + std::string(257, 'a'),
    };
    for (const auto& folder : refused) {
        EXPECT_EQ(RunSetup("/verysilent x " + folder), 2) << folder;
    }
    EXPECT_EQ(ReadWholeFile("D:\\config\\keep.cfg"), "keep");
    EXPECT_TRUE(Starts().empty()) << "no report is sent for a refused folder";
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((std::string(temp) + "Col*.tmp").c_str(), &data);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE) << "no collector was written";
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
}

TEST_F(SilentInstall, ReinstallClearsOldFoldersAndKeepsFilesInUse)
{
    ASSERT_EQ(RunSetup("/verysilent x D:\\mv"), 1);
    WriteWholeFile("D:\\mv\\config\\extra.cfg", "extra");
    WriteWholeFile("D:\\mv\\config\\readonly.cfg", "read-only");
    SetFileAttributesA("D:\\mv\\config\\readonly.cfg", FILE_ATTRIBUTE_READONLY);
    CreateDirectoryA("D:\\mv\\log", nullptr);
    WriteWholeFile("D:\\mv\\log\\old.log", "old");
    WriteWholeFile("D:\\mv\\tmp\\old.tmp", "old");
    WriteWholeFile("D:\\mv\\mvcore.dll", "held open by a running program");
    HANDLE held = CreateFileA("D:\\mv\\mvcore.dll", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    EXPECT_EQ(RunSetup("/verysilent x D:\\mv"), 1);
    CloseHandle(held);

    EXPECT_EQ(ReadWholeFile("D:\\mv\\mvcore.dll"), "held open by a running program");
    EXPECT_EQ(ReadWholeFile("D:\\mv\\config\\readonly.cfg"), "read-only");
    EXPECT_FALSE(FileExists("D:\\mv\\config\\extra.cfg"));
    EXPECT_FALSE(DirectoryExists("D:\\mv\\log"));
    EXPECT_FALSE(FileExists("D:\\mv\\tmp\\old.tmp"));
    ExpectCompleteInstall("D:\\mv", "mvcore.dll");
}

// tests/e2e/fixtures/SilentInstall.CleanupRemovesLinksWithoutEnteringThem.sh plants, before the
// run, D:\mv\config\outside as a link to D:\outside, and D:\mv\log itself as a link to
// D:\outside-log. The cleanup removes config\ and log\ and must not enter either link.
// Wine cannot delete a link to a folder (Windows removes one with RemoveDirectory), so only
// what the links point at is checked.
TEST_F(SilentInstall, CleanupRemovesLinksWithoutEnteringThem)
{
    ASSERT_EQ(GetFileAttributesA("D:\\mv\\config\\outside") & FILE_ATTRIBUTE_REPARSE_POINT, FILE_ATTRIBUTE_REPARSE_POINT);
    ASSERT_EQ(ReadWholeFile("D:\\mv\\log\\keep.txt"), "outside");
    ASSERT_EQ(RunSetup("/verysilent x D:\\mv"), 1);
    EXPECT_EQ(ReadWholeFile("D:\\outside\\keep.txt"), "outside");
    EXPECT_EQ(ReadWholeFile("D:\\outside-log\\keep.txt"), "outside");
    ExpectCompleteInstall("D:\\mv");
}

// Over an earlier install, the earlier data file names what goes first: the desktop shortcuts
// and the whole uninstall entry, so values under other names go with the key. Without a data
// file the earlier entry is only overwritten value by value.
TEST_F(SilentInstall, ReinstallReplacesWhatTheEarlierDataFileNames)
{
    MakeQuickLaunchFolders();
    ASSERT_TRUE(PlantRegistryString(HKEY_LOCAL_MACHINE, kUninstallEntryKey, "DisplayVersion", "1.0"));
    ASSERT_TRUE(PlantRegistryString(HKEY_LOCAL_MACHINE, kUninstallEntryKey, "DisplayName", "old name"));
    ASSERT_EQ(RunSetup("/verysilent x D:\\mv"), 1);
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, kUninstallEntryKey, "DisplayVersion").text, "1.0");
    ExpectRegistration("D:\\mv");

    const std::string displayNameLink = DesktopFile("莫瓦4826_Ondravel专版.lnk");
    const std::string pinned = QuickLaunchFolder() + "\\User Pinned\\TaskBar\\莫瓦_Ondravel专版.lnk";
    ASSERT_TRUE(WriteWholeFile(displayNameLink, "named after the earlier display name"));
    ASSERT_TRUE(WriteWholeFile(DesktopFile("莫瓦_Ondravel专版.lnk"), "not a shortcut"));
    ASSERT_TRUE(WriteWholeFile(pinned, "not a shortcut"));
    ASSERT_TRUE(PlantRegistryString(HKEY_LOCAL_MACHINE, UninstallKey("莫瓦4826_Ondravel专版_is1"), "Inno", "x"));

    ASSERT_EQ(RunSetup("/verysilent x D:\\mv"), 1);
    EXPECT_FALSE(FileExists(displayNameLink));
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, UninstallKey("莫瓦4826_Ondravel专版_is1")));
    EXPECT_FALSE(ReadRegistryString(HKEY_LOCAL_MACHINE, kUninstallEntryKey, "DisplayVersion").found);
    EXPECT_EQ(RegistryValueNames(HKEY_LOCAL_MACHINE, kUninstallEntryKey).size(), 9u);
    ExpectRegistration("D:\\mv");
    for (const auto& shortcut : ExpectedShortcuts("D:\\mv")) ExpectShortcut(shortcut);
    EXPECT_EQ(ReadWholeFile(kInstallLogFile).rfind("D:\\mv\\uninstall.dat\r\ncreate file succeed\r\n", 0), 0u)
        << "each install starts the log afresh; the cleanup had already deleted the earlier data file";
}

// An Inno Setup log names the earlier entry by its application id; its first field is no file
// name. It is read even when the setup's own data file lies beside it.
TEST_F(SilentInstall, InnoSetupLogNamesTheEarlierEntry)
{
    const std::string innoId = "Inno Setup Uninstall Log (b)";
    const std::string appId = "{5B3C1D52-7A2E-4C8E-9F51-2D7C4A1E6B90}";
    std::string innoLog(448, '\0');
    innoLog.replace(0, innoId.size(), innoId);
    innoLog.replace(64, appId.size(), appId);
    std::string ownData(704, '\0');
    ownData.replace(0, 7, "own.lnk");
    ownData.replace(64, 7, "ownname");
    ASSERT_TRUE(CreateDirectoryA("D:\\mv", nullptr));
    ASSERT_TRUE(WriteWholeFile("D:\\mv\\unins000.dat", innoLog));
    ASSERT_TRUE(WriteWholeFile("D:\\mv\\uninstall.dat", ownData));
    for (const std::string& name : {appId + ".lnk", innoId, std::string("own.lnk"), std::string("ownname.lnk")})
        ASSERT_TRUE(WriteWholeFile(DesktopFile(name), "earlier")) << name;
    for (const std::string& name : {appId, appId + "_is1", std::string("ownname"), std::string("ownname_is1")})
        ASSERT_TRUE(PlantRegistryString(HKEY_LOCAL_MACHINE, UninstallKey(name), "DisplayName", name)) << name;

    ASSERT_EQ(RunSetup("/verysilent x D:\\mv"), 1);
    EXPECT_FALSE(FileExists(DesktopFile(appId + ".lnk")));
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, UninstallKey(appId)));
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, UninstallKey(appId + "_is1")));
    EXPECT_TRUE(FileExists(DesktopFile(innoId))) << "nothing is named after the log's identification text";
    for (const std::string& name : {std::string("own.lnk"), std::string("ownname.lnk")})
        EXPECT_TRUE(FileExists(DesktopFile(name))) << "only unins000.dat is read: " << name;
    for (const std::string& name : {std::string("ownname"), std::string("ownname_is1")})
        EXPECT_TRUE(RegistryKeyExists(HKEY_LOCAL_MACHINE, UninstallKey(name))) << name;
    EXPECT_TRUE(ReadWholeFile("D:\\mv\\unins000.dat") == innoLog) << "the Inno Setup log stays";
    ExpectRegistration("D:\\mv");
}

// A folder that cannot be written gets no data file, and the install still ends as usual.
// D:\blocked is a file, so nothing can be made below it.
TEST_F(SilentInstall, UnwritableFolderStillRegistersAndEnds)
{
    ASSERT_TRUE(WriteWholeFile("D:\\blocked", "a file where the folder should be"));
    ASSERT_EQ(RunSetup("/verysilent x D:\\blocked\\mv"), 1) << "installDone is set";
    EXPECT_FALSE(FileExists("D:\\blocked\\mv\\uninstall.dat"));
    std::string log = ReadWholeFile(kInstallLogFile);
    EXPECT_EQ(log.rfind("D:\\blocked\\mv\\uninstall.dat\r\nopen failed\r\nerror code   3\r\nvalue data: ", 0), 0u) << log;
    ExpectRegistration("D:\\blocked\\mv");
    ExpectShortcut({DesktopFile("莫瓦_Ondravel专版.lnk"), "D:\\blocked\\mv\\movani.exe"});
}

// A fresh profile has no Quick Launch folder: the Quick Launch and pinned shortcuts cannot be
// saved, and the desktop and Start-menu ones are made all the same.
TEST_F(SilentInstall, ProfileWithoutQuickLaunchGetsTheOtherShortcuts)
{
    ASSERT_FALSE(DirectoryExists(QuickLaunchFolder()));
    ASSERT_EQ(RunSetup("/verysilent"), 1);
    auto shortcuts = ExpectedShortcuts(kDefaultFolder);
    EXPECT_FALSE(FileExists(shortcuts[0].link));
    EXPECT_FALSE(FileExists(shortcuts[1].link));
    EXPECT_FALSE(DirectoryExists(QuickLaunchFolder())) << "the setup makes no Quick Launch folder";
    for (std::size_t i = 2; i < shortcuts.size(); ++i) ExpectShortcut(shortcuts[i]);
}

} // namespace
