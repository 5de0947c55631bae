// The second edition (editions/veltrana.edition), built beside the sample one from its description
// file alone (tests/setup_second_edition.exe): it installs under its own names, sends its own
// report arguments and carries its own version texts. The names are written out by hand from that
// file. Its outside check allows its own names only, so nothing of the sample edition's is made.
#include "tests/e2e/install_checks.h"
#include "tests/support/installed_state.h"
#include "tests/support/process_windows.h"
#include "tests/support/running_program.h"
#include "tests/support/setup_build.h"
#include "tests/support/setup_run.h"
#include "tests/support/stub_log.h"
#include "tests/support/test_folder.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::string kFolder = SetupUnderTest().programFiles + "\\movani5102_veltrana";
const char kDisplayName[] = "莫瓦加速器5102_Veltrana渠道版";
const char kShortcutName[] = "莫瓦加速器_Veltrana";
const char kEditionId[] = "70415523_5102/2.4500.13007_veltrana";

std::string SecondEditionExe() { return BuildDir() + "\\tests\\setup_second_edition.exe"; }

// Reads one named string from the version resource of the file at path, looking it up under the
// 080404b0 block of StringFileInfo. It returns an empty string when the file has no version data,
// the data cannot be read or the name is absent. The name is widened byte by byte, so it must be
// plain ASCII.
std::string VersionText(const std::string& path, const char* name)
{
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    // With a zero size this buffer is empty, but the check below returns before it is used.
    std::string block(size, '\0');
    wchar_t* value = nullptr;
    UINT length = 0;
    std::wstring query = L"\\StringFileInfo\\080404b0\\" + std::wstring(name, name + std::char_traits<char>::length(name));
    if (!size || !GetFileVersionInfoA(path.c_str(), 0, size, block.data()) ||
        !VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
        return {};
    char text[256] = {};
    // The wide value is converted with code page 936 into a zeroed 256-byte buffer, so the result
    // can be compared with the narrow literals here. A longer text is cut short, and a failed
    // conversion leaves an empty string.
    WideCharToMultiByte(936, 0, value, -1, text, sizeof text, nullptr, nullptr);
    return text;
}

class SecondEdition : public ::testing::Test {
protected:
    // The old log is deleted before its path is set, so ReadStubLog later sees only the programs
    // started during this one test.
    void SetUp() override
    {
        DeleteFileA(kStubLog);
        SetStubLog(kStubLog);
    }
};

TEST_F(SecondEdition, InstallsUnderItsOwnNames)
{
    MakeQuickLaunchFolders();
    StartedSetup setup("/verysilent", SecondEditionExe());
    ASSERT_TRUE(setup.Started());
    // Exit code 1 marks a completed install.
    ASSERT_EQ(setup.Wait(), 1);
    ExpectCompleteInstall(kFolder);

    const std::string folder = kFolder;
    // The uninstall entry's key is named after the display name itself.
    const std::string entry = std::string("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + kDisplayName;
    const struct {
        std::string key, name, data;
    } values[] = {
        {entry, "DisplayName", kDisplayName},
        {entry, "InstallLocation", folder},
        {entry, "UninstallString", "\"" + folder + "\\cleanout.exe\""},
        {entry, "QuietUninstallString", "\"" + folder + "\\cleanout.exe\" -s -keepconfig"},
        {entry, "DisplayIcon", folder + "\\movani.exe"},
        {entry, "Publisher", "movani · Veltrana"},
        {entry, "URLInfoAbout", "https://veltrana.movani.example/"},
        {entry, "URLUpdateInfo", "https://veltrana.movani.example/"},
        {entry, "HelpLink", "https://veltrana.movani.example/"},
        {"SOFTWARE\\Veltrana Games\\movani", "path", folder + "\\movani.exe"},
    };
    for (const auto& value : values) {
        RegistryString stored = ReadRegistryString(HKEY_LOCAL_MACHINE, value.key, value.name);
        ASSERT_TRUE(stored.found) << value.key << "\\" << value.name;
        EXPECT_EQ(stored.text, value.data) << value.name;
    }
    // Nine entry values are listed above, and the tenth row belongs to the vendor key, so this
    // count shows the entry holds nothing beyond them.
    EXPECT_EQ(RegistryValueNames(HKEY_LOCAL_MACHINE, entry).size(), 9u);

    const std::string client = folder + "\\movani.exe";
    const std::string group = SpecialFolder(CSIDL_COMMON_PROGRAMS) + "\\" + kDisplayName + "\\";
    const std::string link = std::string(kShortcutName) + ".lnk";
    // Two Quick Launch links, one desktop link and three links in the Start-menu group named after
    // the display name; the first two need the folders made by MakeQuickLaunchFolders.
    const ExpectedShortcut shortcuts[] = {
        {QuickLaunchFolder() + "\\" + link, client},
        {QuickLaunchFolder() + "\\User Pinned\\TaskBar\\" + link, client},
        {SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\" + link, client},
        {group + link, client},
        {group + "修复LSP.lnk", folder + "\\NetRestore.exe"},
        {group + "卸载 " + kDisplayName + ".lnk", folder + "\\cleanout.exe"},
    };
    for (const auto& shortcut : shortcuts) ExpectShortcut(shortcut);

    // uninstall.dat is 704 bytes of NUL-padded fields. The link name sits at 0 and takes 64 bytes.
    // Each later field starts 128 bytes after the previous one: 64, 192, 320, 448 and 576, ending
    // at 704.
    std::string data(704, '\0');
    // replace overwrites exactly text.size() bytes, so data keeps its 704 bytes and the rest of
    // each field stays NUL.
    auto put = [&](std::size_t offset, const std::string& text) { data.replace(offset, text.size(), text); };
    put(0, link);
    put(64, kDisplayName);
    put(192, kEditionId);
    put(320, "netRestore.exe");
    put(448, "RIRodud.exe uninstall_icon");
    put(576, "RIRodud64.exe uninstall_icon");
    EXPECT_TRUE(ReadWholeFile(folder + "\\uninstall.dat") == data);

    // Two starts are logged in order: the start report with code 2, then the install report with
    // code 0, both carrying the edition id.
    std::vector<StubStart> starts = ReadStubLog(kStubLog);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].commandLine, "\"" + starts[0].module + "\" " + kEditionId + "_n/2 startinstall");
    std::string collector = folder + "\\Tallyport.exe"; // named with "/" separators
    // The collector path is expected with forward slashes, so folder\Tallyport.exe becomes
    // folder/Tallyport.exe in the install report.
    std::replace(collector.begin(), collector.end(), '\\', '/');
    EXPECT_EQ(starts[1].commandLine, "\"" + collector + "\" " + kEditionId + "_n/0 install");
}

TEST_F(SecondEdition, CarriesItsVersionTextsAndWindowTitle)
{
    EXPECT_EQ(VersionText(SecondEditionExe(), "FileVersion"), "2,45,130,7");
    EXPECT_EQ(VersionText(SecondEditionExe(), "ProductVersion"), "2.45.130");
    EXPECT_EQ(VersionText(SecondEditionExe(), "ProductName"), "莫瓦5102");
    EXPECT_EQ(VersionText(SecondEditionExe(), "FileDescription"), "莫瓦5102 安装程序");

    RunningProgram wizard(SecondEditionExe());
    ASSERT_TRUE(wizard.Started());
    std::vector<HWND> pages;
    // Polls up to 1000 times, 10 ms apart (about ten seconds), until a visible window of the
    // wizard's process carries this exact title, which differs from kDisplayName.
    for (int i = 0; i < 1000 && pages.empty(); ++i, Sleep(10))
        pages = VisibleWindowsOf(wizard.Id(), "movani5102_Veltrana渠道版");
    EXPECT_EQ(pages.size(), 1u) << "the welcome page, with the edition's title";
    std::vector<StubStart> starts = ReadStubLog(kStubLog);
    // While the wizard waits on its welcome page, only the start report has been sent.
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].commandLine, "\"" + starts[0].module + "\" " + kEditionId + "_n/2 startinstall");
}

} // namespace
