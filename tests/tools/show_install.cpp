// Prints what an install registered, for a person to look at (./dev run): the uninstall entry's
// values, the vendor value, the Run value, and the shortcuts with their targets. The output is
// UTF-8, for a Linux terminal.
#include "tests/support/expected_install.h"
#include "tests/support/installed_state.h"
#include "tests/support/test_folder.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

namespace {

// Registry and shell texts come back in the ANSI code page (GBK); the terminal wants UTF-8.
std::string Utf8(const std::string& ansi)
{
    int n = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, wide.data(), n);
    return ToAnsi(wide, CP_UTF8);
}

void Print(const std::string& ansi) { std::fputs((Utf8(ansi) + "\n").c_str(), stdout); }

void PrintValue(const std::string& key, const std::string& name)
{
    RegistryString value = ReadRegistryString(HKEY_LOCAL_MACHINE, key, name);
    if (!value.found) {
        Print("   " + name + ": (none)");
        return;
    }
    const char* type = value.type == REG_SZ ? "REG_SZ" : "other type";
    Print("   " + name + " = " + value.text + "   [" + type + ", " + std::to_string(value.wide.size()) + " characters]");
}

} // namespace

int main()
{
    _setmode(_fileno(stdout), _O_BINARY); // plain LF line ends for the terminal
    Print(std::string("== uninstall entry HKLM\\") + kUninstallEntryKey);
    for (const auto& name : RegistryValueNames(HKEY_LOCAL_MACHINE, kUninstallEntryKey)) PrintValue(kUninstallEntryKey, name);
    Print(std::string("== vendor value HKLM\\") + kVendorKey);
    PrintValue(kVendorKey, "path");
    Print(std::string("== Run value HKLM\\") + kRunKeyPath);
    PrintValue(kRunKeyPath, "movani");
    Print("== shortcuts (target, working folder, show command)");
    RegistryString folder = ReadRegistryString(HKEY_LOCAL_MACHINE, kUninstallEntryKey, "InstallLocation");
    for (const auto& expected : ExpectedShortcuts(folder.found ? folder.text : "C:\\Program Files\\movani4826_pwke")) {
        Shortcut shortcut = ReadShortcut(expected.link);
        if (!shortcut.loaded) {
            Print("   " + expected.link + ": (not made)");
            continue;
        }
        Print("   " + expected.link);
        Print("      -> " + shortcut.target + "   in " + shortcut.workingDirectory + ", show " +
              std::to_string(shortcut.showCommand));
    }
    Print("== install log C:\\Windows\\install.log: " + std::to_string(ReadWholeFile(kInstallLogFile).size()) + " bytes");
    return 0;
}
