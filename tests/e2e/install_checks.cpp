/*
 * Implements the shared install checks by walking the payload catalogue. Each entry's
 * "/"-separated path becomes both a build-tree payload file and an installed file, and the file
 * checks compare the two byte for byte. Registration and shortcut checks compare what Windows
 * stored with the expected values from the support headers. TempCollectorCount counts "Col*.tmp"
 * files in the temporary folder.
 */
#include "tests/e2e/install_checks.h"

#include "engine/payload.h"
#include "tests/support/installed_state.h"
#include "tests/support/setup_run.h"
#include "tests/support/test_folder.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Catalogue entries use "/" separators, so they are turned into Windows paths before being joined
// to a folder.
std::string Backslashed(std::string path)
{
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

} // namespace

std::string PayloadFile(int i) { return BuildDir() + "\\payload\\" + Backslashed(PayloadCatalogue.slots[i]); }
std::string InstalledFile(const std::string& folder, int i) { return folder + "\\" + Backslashed(PayloadCatalogue.slots[i]); }

// A linear search in which the first matching slot wins.
int CatalogueIndex(const std::string& entry)
{
    for (int i = 0; i < PayloadCatalogue.count; ++i)
        if (entry == PayloadCatalogue.slots[i]) return i;
    return -1;
}

std::size_t LongestInstallFolder()
{
    std::size_t longest = 0;
    for (int i = 0; i < PayloadCatalogue.count; ++i) longest = std::max(longest, std::strlen(PayloadCatalogue.slots[i]));
    // For example, if the longest entry is 40 characters, 259 - 1 - 40 = 218. A 218-character
    // folder, one separator and that entry then reach exactly 259.
    return 259 - 1 - longest; // the folder, "/", the entry
}

void ExpectCompleteInstall(const std::string& folder, const std::string& except)
{
    // The expected counts of 107 and 106 below hold only for this catalogue size, so a different
    // size stops the check here.
    ASSERT_EQ(PayloadCatalogue.count, 107);
    int same = 0;
    for (int i = 0; i < PayloadCatalogue.count; ++i) {
        // Only an exact catalogue path is skipped. An except that names no entry skips nothing, so
        // same ends at 107 against an expected 106.
        if (except == PayloadCatalogue.slots[i]) continue;
        // A missing build-tree file ends the check at once instead of being compared.
        ASSERT_TRUE(FileExists(PayloadFile(i))) << PayloadFile(i);
        EXPECT_TRUE(ReadWholeFile(InstalledFile(folder, i)) == ReadWholeFile(PayloadFile(i)))
            << folder << ": " << PayloadCatalogue.slots[i];
        ++same;
    }
    EXPECT_EQ(same, except.empty() ? 107 : 106);
}

int WholeFileCount(const std::string& folder)
{
    int whole = 0;
    for (int i = 0; i < PayloadCatalogue.count; ++i)
        if (FileExists(InstalledFile(folder, i)) && ReadWholeFile(InstalledFile(folder, i)) == ReadWholeFile(PayloadFile(i)))
            ++whole;
    return whole;
}

// The setup passes a size without the terminator; the registry then stores the terminator too,
// because the UTF-16 unit after the given size in the setup's zero-filled buffer is 0 (Windows NT
// does this and Wine copies it), so every size reads back 2 bytes larger. The size the setup
// computes is checked in the unit tests.
void ExpectRegistration(const std::string& folder)
{
    for (const auto& value : ExpectedRegistration(folder, false)) {
        RegistryString stored = ReadRegistryString(HKEY_LOCAL_MACHINE, value.key, value.name);
        ASSERT_TRUE(stored.found) << value.name;
        EXPECT_EQ(stored.type, static_cast<DWORD>(REG_SZ)) << value.name;
        EXPECT_EQ(stored.text, value.data) << value.name;
        EXPECT_EQ(stored.wide.size(), value.units) << value.name;
        // For example, 10 UTF-16 units read back as 22 bytes: 20 for the text plus 2 for the
        // stored terminator.
        EXPECT_EQ(stored.sizeBytes, 2 * value.units + 2) << value.name;
    }
}

void ExpectShortcut(const ExpectedShortcut& expected)
{
    Shortcut shortcut = ReadShortcut(expected.link);
    ASSERT_TRUE(shortcut.loaded) << expected.link;
    EXPECT_EQ(shortcut.target, expected.target) << expected.link;
    // The working directory is the target cut at its last backslash, so "D:\mv\movani.exe" gives
    // "D:\mv".
    EXPECT_EQ(shortcut.workingDirectory, expected.target.substr(0, expected.target.rfind('\\'))) << expected.link;
    EXPECT_EQ(shortcut.showCommand, SW_SHOWNORMAL) << expected.link;
    EXPECT_EQ(shortcut.arguments, "") << expected.link;
    EXPECT_EQ(shortcut.description, "") << expected.link;
    EXPECT_EQ(shortcut.iconLocation, "") << expected.link;
    EXPECT_EQ(shortcut.hotKey, 0) << expected.link;
}

void MakeQuickLaunchFolders() { ASSERT_TRUE(MakeFolders(QuickLaunchFolder() + "\\User Pinned\\TaskBar")); }

std::string DesktopFile(const std::string& name) { return SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\" + name; }

std::string UninstallKey(const std::string& name)
{
    return "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + name;
}

int TempCollectorCount()
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((std::string(temp) + "Col*.tmp").c_str(), &data);
    // When no file matches, no search handle was opened, so there is nothing to close.
    if (find == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    // The do-while counts the match FindFirstFileA already returned before asking for the next
    // one.
    do ++count;
    while (FindNextFileA(find, &data));
    FindClose(find);
    return count;
}
