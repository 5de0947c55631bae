/*
 * Checks that a shortcut's working directory is cut from its target path, and that
 * CreateShellShortcut writes a shortcut with that target, folder and a normal show command over
 * any file already at the link path. It saves nothing when the link path is too long or its folder
 * is missing.
 */
#include "engine/shortcuts.h"
#include "tests/support/installed_state.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(ShortcutWorkingDirectory, TargetCutBeforeItsLastBackslash)
{
    // The directory is everything before the last backslash: a drive root gives "C:" with no
    // backslash, and a trailing backslash only drops itself.
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\Program Files\\movani4826_pwke\\movani.exe", "C:\\Program Files\\movani4826_pwke"},
        {"C:\\movani.exe", "C:"},
        {"movani.exe", "movani.exe"}, // no backslash: the target is its own working directory
        {"D:\\mv\\", "D:\\mv"},
        {"C:\\" + std::string(256, 'a'), "C:"}, // 259 characters: fits
    };
    for (const auto& [target, expected] : cases) {
        // Filled in first, so a refused target can be seen to leave the buffer as it was.
        char dir[kPathBufferSize] = "untouched";
        ASSERT_TRUE(ShortcutWorkingDirectory(target.c_str(), dir)) << target;
        EXPECT_EQ(dir, expected) << target;
    }
    char dir[kPathBufferSize] = "untouched";
    // 260 characters leave no room for the NUL in the buffer, so the call fails and writes
    // nothing.
    EXPECT_FALSE(ShortcutWorkingDirectory(("C:\\" + std::string(257, 'a')).c_str(), dir));
    EXPECT_STREQ(dir, "untouched");
}

TEST(CreateShellShortcut, WritesTargetFolderAndShowCommandOverAnyOldFile)
{
    TestFolder folder("shell-shortcut");
    std::string target = folder / "client folder\\movani.exe";
    std::string link = folder / "莫瓦_Ondravel专版.lnk";
    ASSERT_TRUE(WriteWholeFile(link, "not a shortcut"));
    CreateShellShortcut(target.c_str(), link.c_str());
    Shortcut shortcut = ReadShortcut(link);
    ASSERT_TRUE(shortcut.loaded);
    EXPECT_EQ(shortcut.target, target);
    EXPECT_EQ(shortcut.workingDirectory, folder / "client folder");
    EXPECT_EQ(shortcut.showCommand, SW_SHOWNORMAL);
    EXPECT_EQ(shortcut.arguments, "");

    // The run of 'l' brings the folder and name to 260 characters before the separator and ".lnk"
    // are counted, so the full link path is past the limit.
    std::string longLink = folder / (std::string(260 - folder.Path().size(), 'l') + ".lnk");
    CreateShellShortcut(target.c_str(), longLink.c_str());
    EXPECT_FALSE(FileExists(longLink));
    CreateShellShortcut(target.c_str(), (folder / "missing folder\\x.lnk").c_str()); // cannot be saved: nothing happens
    EXPECT_FALSE(FileExists(folder / "missing folder\\x.lnk"));
}

} // namespace
