// The real setup.exe, run silently in a fresh prefix (D: is the prefix's drive_d).
#include "engine/edition.h"
#include "engine/payload.h"
#include "tests/e2e/install_checks.h"
#include "tests/support/expected_install.h"
#include "tests/support/installed_state.h"
#include "tests/support/setup_build.h"
#include "tests/support/setup_run.h"
#include "tests/support/stub_log.h"
#include "tests/support/test_folder.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kDefaultFolder = DefaultInstallFolder();

// The install report's command line for the default folder, which it names with "/" separators.
std::string DefaultFolderInstallReport(char code)
{
    std::string collector = kDefaultFolder + "\\Tallyport.exe";
    for (char& c : collector)
        if (c == '\\') c = '/';
    std::string line = "\"";
    line += collector;
    line += "\" 68635409_4826/2.4400.12900_n/";
    line += code;
    line += " install";
    return line;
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
    EXPECT_EQ(starts[1].commandLine, DefaultFolderInstallReport('0'));
}

TEST_F(SilentInstall, VendorKeySelectsInstallReportCodeOne)
{
    ASSERT_TRUE(PlantRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\kelto", "", ""));
    ASSERT_EQ(RunSetup("/verysilent"), 1);
    auto starts = Starts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].commandLine, DefaultFolderInstallReport('1'));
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

// 運 and 錦 end in the byte of "\\" (GBK DF 5C, E5 5C): a folder named with them, ending in 運,
// gets the whole install exactly there, and nothing is made of half a character.
TEST_F(SilentInstall, FolderOfCharactersEndingInTheByteOfABackslashGetsTheWholeInstall)
{
    const std::string folder = "D:\\錦運\\運";
    ASSERT_EQ(RunSetup("/verysilent x " + folder), 1);
    ExpectCompleteInstall(folder);
    ExpectRegistration(folder);
    EXPECT_EQ(FolderNames("D:\\"), std::vector<std::string>{"錦運"});
    EXPECT_EQ(FolderNames("D:\\錦運"), std::vector<std::string>{"運"});
    auto starts = Starts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].module, folder + "\\Tallyport.exe");
    EXPECT_EQ(starts[1].commandLine.rfind("\"D:/錦運/運/Tallyport.exe\" ", 0), 0u) << starts[1].commandLine;
}

// The longest folder that every file of the client fits below still gets all of them.
TEST_F(SilentInstall, LongestFolderGetsTheWholeInstall)
{
    const std::string folder = "D:\\" + std::string(LongestInstallFolder() - 3, 'a');
    ASSERT_EQ(folder.size(), LongestInstallFolder());
    ASSERT_EQ(RunSetup("/verysilent x " + folder), 1);
    ExpectCompleteInstall(folder);
    ExpectRegistration(folder);
}

// "/verysilent" first with any count of arguments but three installs into the default folder;
// the other arguments are not looked at.
TEST_F(SilentInstall, OtherArgumentCountsInstallIntoTheDefaultFolder)
{
    std::string many = "/verysilent";
    for (int i = 0; i < 60; ++i) many += " D:\\arg" + std::to_string(i);
    const std::string commandLines[] = {"/verysilent x", "/verysilent x D:\\mv y", many};
    for (const auto& commandLine : commandLines) {
        ASSERT_TRUE(DeleteFileA(kStubLog) || GetLastError() == ERROR_FILE_NOT_FOUND);
        ASSERT_EQ(RunSetup(commandLine), 1) << commandLine;
        ExpectCompleteInstall(kDefaultFolder);
        auto starts = Starts();
        ASSERT_EQ(starts.size(), 2u) << commandLine;
        EXPECT_EQ(starts[1].module, std::string(kDefaultFolder) + "\\Tallyport.exe") << commandLine;
    }
    EXPECT_FALSE(DirectoryExists("D:\\mv"));
    EXPECT_FALSE(DirectoryExists("D:\\arg2"));
    ExpectRegistration(kDefaultFolder);
}

// Any other command line starts the wizard: its welcome page comes up after the start report,
// and nothing is installed until the user acts. Each wizard is ended from outside here.
TEST_F(SilentInstall, OtherCommandLinesStartTheWizard)
{
    const std::string commandLines[] = {
        "", "/VERYSILENT", "\"/verysilent \"", "/Verysilent x D:\\mv", "x /verysilent", "x /verysilent D:\\mv",
        "-verysilent",
    };
    for (const auto& commandLine : commandLines) {
        StartedSetup setup(commandLine);
        ASSERT_TRUE(setup.Started()) << commandLine;
        HWND page = nullptr;
        for (int i = 0; i < 1500 && !page; ++i) {
            page = FindWindowA(nullptr, EditionConstants::windowTitle);
            if (page && !IsWindowVisible(page)) page = nullptr;
            if (!page) Sleep(10);
        }
        EXPECT_NE(page, nullptr) << "no welcome page for [" << commandLine << "]";
        setup.Kill();
    }
    EXPECT_FALSE(DirectoryExists(kDefaultFolder));
    EXPECT_FALSE(DirectoryExists("D:\\mv"));
    auto starts = Starts();
    EXPECT_EQ(starts.size(), std::size(commandLines)) << "one start report per wizard, nothing else";
    for (const auto& start : starts) EXPECT_NE(start.commandLine.find("_n/2 startinstall"), std::string::npos);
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
        // 259 characters, and one more than the client's files leave room for.
        "D:\\" + std::string(256, 'a'), "D:\\" + std::string(LongestInstallFolder() - 2, 'a'),
        // Windows drops a name's trailing space or period: "D:\ " is the drive's root.
        "D:\\?", "D:\\..?", "D:\\mv?", "D:\\mv.",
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

// An update clears the old folders of the cleanup list, as every update has: a read-only file
// in one of them stays beside the new files. A read-only client file is an old client file and
// is replaced.
TEST_F(SilentInstall, ReinstallClearsOldFoldersAndReplacesReadOnlyClientFiles)
{
    ASSERT_EQ(RunSetup("/verysilent x D:\\mv"), 1);
    WriteWholeFile("D:\\mv\\config\\extra.cfg", "extra");
    WriteWholeFile("D:\\mv\\config\\readonly.cfg", "read-only");
    SetFileAttributesA("D:\\mv\\config\\readonly.cfg", FILE_ATTRIBUTE_READONLY);
    CreateDirectoryA("D:\\mv\\log", nullptr);
    WriteWholeFile("D:\\mv\\log\\old.log", "old");
    WriteWholeFile("D:\\mv\\tmp\\old.tmp", "old");
    WriteWholeFile("D:\\mv\\mvcore.dll", "an older, read-only client file");
    SetFileAttributesA("D:\\mv\\mvcore.dll", FILE_ATTRIBUTE_READONLY);

    EXPECT_EQ(RunSetup("/verysilent x D:\\mv"), 1);
    EXPECT_EQ(ReadWholeFile(kInstallLogFile).find("write file error"), std::string::npos);
    EXPECT_EQ(ReadWholeFile("D:\\mv\\config\\readonly.cfg"), "read-only");
    EXPECT_FALSE(FileExists("D:\\mv\\config\\extra.cfg"));
    EXPECT_FALSE(DirectoryExists("D:\\mv\\log"));
    EXPECT_FALSE(FileExists("D:\\mv\\tmp\\old.tmp"));
    ExpectCompleteInstall("D:\\mv");
    SetFileAttributesA("D:\\mv\\config\\readonly.cfg", FILE_ATTRIBUTE_NORMAL);
}

// tests/e2e/fixtures/SilentInstall.CleanupRemovesLinksWithoutEnteringThem.sh plants, before the
// run, links to folders outside: D:\mv\config\outside to D:\outside, D:\mv\log itself to
// D:\outside-log, and D:\mv2\log\outside and D:\mv2\tmp\outside to D:\outside-log2 and
// D:\outside-tmp. The cleanup removes config\, log\ and tmp\ and must not enter any link.
// Wine cannot delete a link to a folder (Windows removes one with RemoveDirectory), so only
// what the links point at is checked.
TEST_F(SilentInstall, CleanupRemovesLinksWithoutEnteringThem)
{
    struct Case {
        const char* folder;
        const char* links[2];
        const char* targets[2];
    };
    const Case cases[] = {
        {"D:\\mv", {"D:\\mv\\config\\outside", "D:\\mv\\log"}, {"D:\\outside", "D:\\outside-log"}},
        {"D:\\mv2", {"D:\\mv2\\log\\outside", "D:\\mv2\\tmp\\outside"}, {"D:\\outside-log2", "D:\\outside-tmp"}},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(GetFileAttributesA(c.links[i]) & FILE_ATTRIBUTE_REPARSE_POINT, FILE_ATTRIBUTE_REPARSE_POINT) << c.links[i];
            ASSERT_EQ(ReadWholeFile(std::string(c.links[i]) + "\\keep.txt"), "outside") << c.links[i];
        }
        ASSERT_EQ(RunSetup(std::string("/verysilent x ") + c.folder), 1);
        for (const char* target : c.targets) EXPECT_EQ(ReadWholeFile(std::string(target) + "\\keep.txt"), "outside") << target;
        ExpectCompleteInstall(c.folder);
    }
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

// The earlier data file lies in a folder other users may write: whatever its shape, the install
// ends whole, what it plainly names goes, and nothing outside the desktop folder or the entry's
// own key does. Each row plants one file in D:\mv before a run into D:\mv.
TEST_F(SilentInstall, EarlierDataFilesOfAnyShapeEndTheInstall)
{
    auto padded = [](const std::string& text, std::size_t width) { return text + std::string(width - text.size(), '\0'); };
    struct Case {
        const char* what;
        const char* file;
        std::string bytes;
        std::vector<std::string> desktopFilesNamed; // deleted by the run
        std::vector<std::string> keysNamed;         // below ...\Uninstall, deleted by the run
    };
    const std::string f64(64, 'f'), n128(128, 'n');
    const Case cases[] = {
        {"empty", "unins000.dat", "", {}, {}},
        {"short", "uninstall.dat", padded("short.lnk", 64) + "shortname", {"short.lnk", "shortname.lnk"},
         {"shortname", "shortname_is1"}},
        {"all 0xFF", "unins000.dat", std::string(192, '\xFF'), {}, {}},
        {"192 bytes without a NUL", "uninstall.dat", f64 + n128, {f64, n128 + ".lnk"}, {n128, n128 + "_is1"}},
        {"names that leave their folders", "uninstall.dat", padded("..\\..\\..\\victim.txt", 64) + "Other\\victim", {}, {}},
        {"an Inno log naming a way out", "unins000.dat", padded("Inno Setup Uninstall Log (b)", 64) + "..\\..\\..\\victim",
         {}, {}},
    };
    // C:\ is three folders above the all-users desktop, C:\users\Public\Desktop.
    ASSERT_TRUE(WriteWholeFile("C:\\victim.txt", "keep"));
    ASSERT_TRUE(WriteWholeFile("C:\\victim.lnk", "keep"));
    ASSERT_TRUE(PlantRegistryString(HKEY_LOCAL_MACHINE, UninstallKey("Other\\victim"), "v", "keep"));
    ASSERT_TRUE(CreateDirectoryA("D:\\mv", nullptr));
    for (const auto& c : cases) {
        DeleteFileA("D:\\mv\\unins000.dat");
        DeleteFileA("D:\\mv\\uninstall.dat");
        for (const auto& name : c.desktopFilesNamed) ASSERT_TRUE(WriteWholeFile(DesktopFile(name), "earlier")) << name;
        for (const auto& key : c.keysNamed) ASSERT_TRUE(PlantRegistryString(HKEY_LOCAL_MACHINE, UninstallKey(key), "v", "x"));
        ASSERT_TRUE(WriteWholeFile(std::string("D:\\mv\\") + c.file, c.bytes)) << c.what;

        ASSERT_EQ(RunSetup("/verysilent x D:\\mv"), 1) << c.what;
        ExpectCompleteInstall("D:\\mv");
        ExpectRegistration("D:\\mv");
        EXPECT_TRUE(ReadWholeFile("D:\\mv\\uninstall.dat") == ExpectedUninstallData()) << c.what;
        if (std::string(c.file) == "unins000.dat") {
            EXPECT_TRUE(ReadWholeFile("D:\\mv\\unins000.dat") == c.bytes) << c.what << ": it is on no cleanup list";
        }
        for (const auto& name : c.desktopFilesNamed) EXPECT_FALSE(FileExists(DesktopFile(name))) << c.what << ": " << name;
        for (const auto& key : c.keysNamed)
            EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, UninstallKey(key))) << c.what << ": " << key;
        EXPECT_EQ(ReadWholeFile("C:\\victim.txt"), "keep") << c.what;
        EXPECT_EQ(ReadWholeFile("C:\\victim.lnk"), "keep") << c.what;
        EXPECT_TRUE(RegistryKeyExists(HKEY_LOCAL_MACHINE, UninstallKey("Other\\victim"))) << c.what;
    }
}

// A folder that cannot be made installs nothing: no data file, no registration, no shortcut,
// and the log names the folder.
// D:\blocked is a file: nothing can be made below it, and the folder may also name it itself.
TEST_F(SilentInstall, UnwritableFolderInstallsNothing)
{
    const std::string blocking = "a file where the folder should be";
    ASSERT_TRUE(WriteWholeFile("D:\\blocked", blocking));
    for (const std::string folder : {"D:\\blocked\\mv", "D:\\blocked"}) {
        ASSERT_EQ(RunSetup("/verysilent x " + folder), 3) << "the install ran and is not complete";
        EXPECT_FALSE(FileExists(folder + "\\uninstall.dat"));
        std::string log = ReadWholeFile(kInstallLogFile);
        EXPECT_EQ(log.rfind("write file error ", 0), 0u) << log;
        EXPECT_EQ(log.size() - log.rfind(" " + folder + "\r\n"), folder.size() + 3) << log;
        EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kUninstallEntryKey)) << folder;
        EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kVendorKey)) << folder;
        EXPECT_FALSE(FileExists(DesktopFile("莫瓦_Ondravel专版.lnk"))) << folder;
        EXPECT_EQ(ReadWholeFile("D:\\blocked"), blocking) << folder;
    }
    EXPECT_EQ(Starts().size(), 2u) << "two start reports, no install report";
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

namespace {

// tests/e2e/fixtures/SilentInstall.LinkedFolderIsRefused.sh makes D:\\linked a link to D:\\target,
// which holds what an earlier client left there (config\\keep.cfg, data\\keep.dat).
TEST_F(SilentInstall, LinkedFolderIsRefused)
{
    ASSERT_EQ(GetFileAttributesA("D:\\linked") & FILE_ATTRIBUTE_REPARSE_POINT, FILE_ATTRIBUTE_REPARSE_POINT);
    for (const char* folder : {"D:\\linked", "D:\\linked\\"})
        EXPECT_EQ(RunSetup(std::string("/verysilent x ") + folder), 2) << folder;
    EXPECT_EQ(ReadWholeFile("D:\\target\\config\\keep.cfg"), "keep");
    EXPECT_EQ(ReadWholeFile("D:\\target\\data\\keep.dat"), "keep");
    EXPECT_FALSE(FileExists("D:\\target\\movani.exe"));
    EXPECT_TRUE(Starts().empty()) << "no report is sent for a refused folder";
}

// tests/e2e/fixtures/SilentInstall.LinksUnderClientNamesAreReplaced.sh plants in D:\\mv, before
// the run, movani.exe as a symbolic link to D:\\outside\\linked.exe and Tallyport.exe as a hard
// link to D:\\outside\\hard.exe. Each name gets the client's file; the files outside keep theirs.
TEST_F(SilentInstall, LinksUnderClientNamesAreReplaced)
{
    ASSERT_EQ(ReadWholeFile("D:\\mv\\movani.exe"), "outside, linked");
    ASSERT_EQ(ReadWholeFile("D:\\mv\\Tallyport.exe"), "outside, hard-linked");
    EXPECT_EQ(RunSetup("/verysilent x D:\\mv"), 1);
    EXPECT_EQ(ReadWholeFile("D:\\outside\\linked.exe"), "outside, linked");
    EXPECT_EQ(ReadWholeFile("D:\\outside\\hard.exe"), "outside, hard-linked");
    ExpectCompleteInstall("D:\\mv");
}

// tests/e2e/fixtures/SilentInstall.LinkedClientFolderIsNeverEntered.sh makes D:\\mv\\data, a folder
// of the client, a link to D:\\outside-data. No file may go through it, and the install never
// renames or removes a link to a folder (Wine would move what it points at): the install cannot
// complete, nothing is installed, and the log names the first file that would have gone below it.
TEST_F(SilentInstall, LinkedClientFolderIsNeverEntered)
{
    ASSERT_EQ(GetFileAttributesA("D:\\mv\\data") & FILE_ATTRIBUTE_REPARSE_POINT, FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(RunSetup("/verysilent x D:\\mv"), 3);
    EXPECT_EQ(ReadWholeFile("D:\\outside-data\\keep.dat"), "keep");
    WIN32_FIND_DATAA data;
    int outsideFiles = 0;
    HANDLE find = FindFirstFileA("D:\\outside-data\\*", &data);
    if (find != INVALID_HANDLE_VALUE) {
        do outsideFiles += (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        while (FindNextFileA(find, &data));
        FindClose(find);
    }
    EXPECT_EQ(outsideFiles, 1) << "nothing was written through the link";
    EXPECT_EQ(GetFileAttributesA("D:\\mv\\data") & FILE_ATTRIBUTE_REPARSE_POINT, FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_FALSE(FileExists("D:\\mv\\movani.exe")) << "nothing is installed";
    int firstData = 0;
    while (std::string(PayloadCatalogue.slots[firstData]).rfind("data/", 0) != 0) ++firstData;
    EXPECT_EQ(ReadWholeFile(kInstallLogFile), "write file error 681 " + InstalledFile("D:\\mv", firstData) + "\r\n");
    EXPECT_EQ(Starts().size(), 1u) << "the start report only";
}

} // namespace
