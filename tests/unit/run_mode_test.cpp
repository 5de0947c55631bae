/*
 * Checks how the command line picks the wizard or one of the silent modes, and how the folder
 * argument of a silent run becomes an install folder or is refused. Choose puts a program name in
 * front so each case lists only the arguments after it. TakeFolderArgument writes into a zeroed
 * path buffer, which must still be empty after a refusal.
 */
#include "driver/run_mode.h"
#include "driver/silent_install.h"
#include "engine/payload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One command line and the mode it must give; arguments leaves out argv[0], which Choose supplies.
struct CommandLineCase {
    std::vector<const char*> arguments; // after the program name
    RunMode expected;
};

RunMode Choose(const std::vector<const char*>& arguments)
{
    // argv[0] is a fixed program name, so ChooseRunMode sees argc as the argument count plus one:
    // {"/verysilent"} gives argc 2.
    std::vector<const char*> argv{"setup.exe"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return ChooseRunMode(static_cast<int>(argv.size()), argv.data());
}

TEST(RunMode, CommandLinesChooseTheirMode)
{
    // The switch counts only as exactly "/verysilent" in first place; other letter case, a
    // trailing space, a '-' prefix or a later position all give the wizard. A folder is taken only
    // as the third of exactly three arguments; two or four arguments give the default folder.
    const CommandLineCase cases[] = {
        {{}, RunMode::Wizard},
        {{"/verysilent"}, RunMode::SilentDefaultFolder},
        {{"/verysilent", "x"}, RunMode::SilentDefaultFolder},
        {{"/verysilent", "x", "D:\\Games?Folder"}, RunMode::SilentWithFolder},
        {{"/verysilent", "x", "y", "z"}, RunMode::SilentDefaultFolder},
        {{"/VERYSILENT"}, RunMode::Wizard},
        {{"/verysilent "}, RunMode::Wizard},
        {{"x", "/verysilent"}, RunMode::Wizard},
        {{"-verysilent", "x", "C:\\a"}, RunMode::Wizard},
    };
    for (const auto& c : cases) {
        std::string line;
        // Brackets around each argument make an empty argument or a trailing space visible in the
        // failure message.
        for (const char* a : c.arguments) line += std::string("[") + a + "]";
        EXPECT_EQ(Choose(c.arguments), c.expected) << line;
    }
}

TEST(SilentFolderArgument, QuestionMarksBecomeSpacesAndUnsafeFoldersAreRefused)
{
    struct Case {
        std::string argument;
        bool accepted;
        const char* folder;
    };
    // The longest catalogue entry limits the folder, because the folder plus that entry must stay
    // within the path limit.
    std::size_t longestEntry = 0;
    for (int i = 0; i < PayloadCatalogue.count; ++i)
        longestEntry = std::max(longestEntry, std::strlen(PayloadCatalogue.slots[i]));
    // 259 characters, less one separator, less the longest entry: an entry of 20 characters leaves
    // 238 for the folder.
    const std::size_t longestFolder = 259 - 1 - longestEntry; // the folder, "/", the entry
    // A null expected folder means the accepted folder must equal the argument unchanged.
    const Case cases[] = {
        {"D:\\Games?Folder", true, "D:\\Games Folder"},
        {"C:/Program Files/movani", true, "C:/Program Files/movani"},
        {"{PROGRAMFILES}\\x", false, ""}, // taken literally: not a folder below a drive root
        {"", false, ""},
        {"D:", false, ""},
        {"D:\\", false, ""},
        {"D:\\\\", false, ""},
        {"Games\\movani", false, ""},
        {"\\\\server\\share\\movani", false, ""},
        {"D:\\Games\\..", false, ""},
        {"D:\\.\\", false, ""},
        {"D:\\" + std::string(257, 'a'), false, ""},      // 260 characters: no room for its NUL
        // Every file of the client must fit below the folder in 259 characters.
        {"D:\\" + std::string(256, 'a'), false, ""},      // 259 characters
        {"D:\\" + std::string(longestFolder - 3, 'a'), true, nullptr},
        {"D:\\" + std::string(longestFolder - 3, 'a') + "\\", true, nullptr},
        {"D:\\" + std::string(longestFolder - 2, 'a'), false, ""},
        // Windows drops a trailing space or period from a name, so these would name another folder.
        {"D:\\?", false, ""},
        {"D:\\..?", false, ""},
        {"D:\\Games\\..?\\x", false, ""},
        {"D:\\mv?", false, ""},
        {"D:\\mv.", false, ""},
        {"D:\\mv.\\x", false, ""},
        {"D:\\?mv", true, "D:\\ mv"},
        {"D:\\mv.x", true, nullptr},
    };
    for (const auto& c : cases) {
        // Zeroed first, so a refused argument can be checked to have written nothing.
        char dir[kPathBufferSize];
        std::memset(dir, 0, sizeof dir);
        EXPECT_EQ(TakeFolderArgument(c.argument.c_str(), dir), c.accepted) << c.argument;
        if (c.accepted) EXPECT_STREQ(dir, c.folder ? c.folder : c.argument.c_str());
        else EXPECT_STREQ(dir, "") << "a refused folder leaves the buffer untouched";
    }
}

} // namespace
