/*
 * Builds by hand the values the tests compare the installer's output with. These are the
 * fixed-layout uninstall data image, the registry values with their ANSI data and UTF-16 lengths,
 * the log lines one stored value leaves, and each shortcut path with its target. Paths come from
 * the install folder passed in and from the shell folders that installed_state looks up, so
 * results depend on the test machine's profile.
 */
#include "tests/support/expected_install.h"

#include "engine/edition.h"
#include "tests/support/installed_state.h"

#include <shlobj.h>

const char kUninstallEntryKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\莫瓦4826_Ondravel专版";
const char kVendorKey[] = "SOFTWARE\\kelto\\movani";
const char kRunKeyPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run\\";
const char kInstallLogFile[] = "C:\\Windows\\install.log";

std::string ExpectedUninstallData()
{
    // Zero-filled image in which each text sits at a fixed offset. The first slot spans 64 bytes
    // and the other five 128 each (576 + 128 = 704). replace overwrites exactly text.size() bytes,
    // so the length stays 704 and each text is followed by its slot's zeros.
    std::string image(704, '\0');
    auto put = [&](std::size_t offset, const std::string& text) { image.replace(offset, text.size(), text); };
    put(0, "莫瓦_Ondravel专版.lnk");
    put(64, "莫瓦4826_Ondravel专版");
    put(192, "68635409_4826/2.4400.12900");
    put(320, "netRestore.exe");
    put(448, "RIRodud.exe uninstall_icon");
    put(576, "RIRodud64.exe uninstall_icon");
    return image;
}

std::vector<ExpectedValue> ExpectedRegistration(const std::string& folder, bool autoRun)
{
    // Each with its UTF-16 code units: a GBK character of two bytes is one.
    auto text = [](const std::string& key, const std::string& name, const std::string& data) {
        // The explicit byte length, rather than -1, keeps the terminating NUL out of the count:
        // "C:\App" (6 bytes) gives 6.
        int units = MultiByteToWideChar(CP_ACP, 0, data.data(), static_cast<int>(data.size()), nullptr, 0);
        return ExpectedValue{key, name, data, static_cast<std::size_t>(units)};
    };
    const std::string client = folder + "\\movani.exe";
    const std::string site = EditionConstants::publisherUrl;
    // DisplayName's count is a literal rather than a conversion, so it does not depend on the
    // machine's ANSI code page.
    std::vector<ExpectedValue> values = {
        {kUninstallEntryKey, "DisplayName", "莫瓦4826_Ondravel专版", 17}, // 21 GBK bytes
        text(kUninstallEntryKey, "InstallLocation", folder),
        text(kUninstallEntryKey, "UninstallString", "\"" + folder + "\\cleanout.exe\""),
        text(kUninstallEntryKey, "QuietUninstallString", "\"" + folder + "\\cleanout.exe\" -s"),
        text(kUninstallEntryKey, "DisplayIcon", client),
        text(kUninstallEntryKey, "Publisher", EditionConstants::publisherName),
        text(kUninstallEntryKey, "URLInfoAbout", site),
        text(kUninstallEntryKey, "URLUpdateInfo", site),
        text(kUninstallEntryKey, "HelpLink", site),
        text(kVendorKey, "path", client),
    };
    if (autoRun) values.push_back(text(kRunKeyPath, "movani", "\"" + client + "\""));
    return values;
}

std::string ExpectedValueLogLines(const std::string& data, std::size_t units)
{
    // For data "C:\A" with units 4 this yields "value data: C:\A\r\nlen :4\r\nvalue data wbuffer:
    // C:\A\r\nlen :4\r\n". The first len is the byte size and the second the UTF-16 count, so
    // DisplayName gives 21 and then 17.
    return "value data: " + data + "\r\nlen :" + std::to_string(data.size()) + "\r\nvalue data wbuffer: " + data +
           "\r\nlen :" + std::to_string(units) + "\r\n";
}

std::vector<ExpectedShortcut> ExpectedShortcuts(const std::string& folder)
{
    const std::string client = folder + "\\movani.exe";
    const std::string quickLaunch = QuickLaunchFolder();
    // group ends in a backslash so link names append directly. The Quick Launch links are
    // per-user, while the desktop and Start-menu links go under the all-users folders.
    const std::string group = SpecialFolder(CSIDL_COMMON_PROGRAMS) + "\\莫瓦4826_Ondravel专版\\";
    return {
        {quickLaunch + "\\莫瓦_Ondravel专版.lnk", client},
        {quickLaunch + "\\User Pinned\\TaskBar\\莫瓦_Ondravel专版.lnk", client},
        {SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\莫瓦_Ondravel专版.lnk", client},
        {group + "莫瓦_Ondravel专版.lnk", client},
        {group + "修复LSP.lnk", folder + "\\NetRestore.exe"},
        {group + "卸载 莫瓦4826_Ondravel专版.lnk", folder + "\\cleanout.exe"},
    };
}
