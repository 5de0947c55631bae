/*
 * Tests platform::HeldFolder, which opens a folder and keeps it from being renamed or removed
 * while open, along with SameFolderPath and MakeProtectedDirectory. Open returns one Result per
 * case and holds only a real folder at the exact name given. A later Open or a Release gives up
 * whatever was held before. Links are planted with PlantedLink, and renames also run in a separate
 * cmd.exe so the hold is checked against another process. DACLs are compared to tell a protected
 * folder from one made with default security.
 */
#include "platform/held_folder.h"
#include "tests/support/folder_security.h"
#include "tests/support/test_folder.h"
#include "tests/support/unix_link.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Result = platform::HeldFolder::Result;

// Maps each Result to its label so a mismatch prints names rather than numbers; "?" covers a value
// outside the enum.
const char* Name(Result result)
{
    switch (result) {
    case Result::Held: return "Held";
    case Result::Missing: return "Missing";
    case Result::Link: return "Link";
    case Result::NotFolder: return "NotFolder";
    case Result::Moved: return "Moved";
    case Result::Error: return "Error";
    }
    return "?";
}

// Another Windows program renaming the folder, as a user's program would.
void MoveByAnotherProcess(const std::string& from, const std::string& to)
{
    // Both paths are quoted so spaces survive. CreateProcessA takes a writable command line, hence
    // line.data().
    std::string line = "cmd.exe /c move \"" + from + "\" \"" + to + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &startup, &info));
    // Waits up to 30 seconds; the move's own result is not checked, and callers look at the
    // folders afterwards instead.
    WaitForSingleObject(info.hProcess, 30000);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

// Only a real folder at the very name given is held: a link there, a folder reached through a
// link higher up, a file or nothing at all gives its own result and holds nothing.
TEST(HeldFolder, HoldsOnlyARealFolderAtTheNameGiven)
{
    TestFolder folder("held");
    ASSERT_TRUE(CreateDirectoryA((folder / "real").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((folder / "elsewhere").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((folder / "elsewhere\\inner").c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(folder / "file", "a file"));
    PlantedLink link(folder / "link", folder / "real");
    PlantedLink linkedParent(folder / "linked-parent", folder / "elsewhere");
    ASSERT_TRUE(link.Made() && linkedParent.Made());
    // Confirms the link is a reparse point, so a failed plant cannot let the Link cases pass for
    // another reason.
    ASSERT_EQ(GetFileAttributesA((folder / "link").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT,
              static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT));

    struct Case {
        std::string path;
        Result expected;
    };
    const Case cases[] = {
        {folder / "real", Result::Held},
        {folder / "REAL\\", Result::Held},
        {folder / "real/", Result::Held},
        {folder / "elsewhere\\inner", Result::Held},
        {folder / "missing", Result::Missing},
        {folder / "missing\\below", Result::Missing},
        {folder / "file", Result::NotFolder},
        {folder / "link", Result::Link},
        {folder / "link\\", Result::Link},
        {folder / "linked-parent\\inner", Result::Moved},
    };
    for (const Case& c : cases) {
        // A fresh HeldFolder for each case, so a hold from an earlier case cannot affect the
        // result.
        platform::HeldFolder held;
        Result result = held.Open(c.path.c_str());
        EXPECT_STREQ(Name(result), Name(c.expected)) << c.path;
        EXPECT_EQ(held.IsHeld(), c.expected == Result::Held) << c.path;
    }
}

// While held, neither this program nor another can rename or remove the folder; others may still
// open it and work inside it. Released, or given up for another open, it can be renamed again.
TEST(HeldFolder, AHeldFolderCannotBeRenamedOrRemoved)
{
    TestFolder folder("held-rename");
    const std::string real = folder / "real";
    const std::string moved = folder / "moved";
    ASSERT_TRUE(CreateDirectoryA(real.c_str(), nullptr));

    platform::HeldFolder held;
    ASSERT_EQ(held.Open(real.c_str()), Result::Held);
    // Inside this process the rename fails with ERROR_SHARING_VIOLATION.
    EXPECT_FALSE(MoveFileExA(real.c_str(), moved.c_str(), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    MoveByAnotherProcess(real, moved);
    EXPECT_TRUE(DirectoryExists(real));
    EXPECT_FALSE(DirectoryExists(moved));
    EXPECT_FALSE(RemoveDirectoryA(real.c_str()));
    EXPECT_TRUE(DirectoryExists(real));

    // A second holder of the same folder also succeeds, and files can still be written and deleted
    // inside. Releasing the second hold leaves the first in force.
    platform::HeldFolder second;
    EXPECT_EQ(second.Open(real.c_str()), Result::Held) << "two holders of one folder";
    EXPECT_TRUE(WriteWholeFile(real + "\\inside.txt", "written while held"));
    EXPECT_TRUE(DeleteFileA((real + "\\inside.txt").c_str()));
    second.Release();
    EXPECT_FALSE(MoveFileExA(real.c_str(), moved.c_str(), 0)) << "the first holder still holds it";

    // Open on a missing folder fails and still drops the earlier hold, so the other process can
    // now move the folder. It is moved back for the next step.
    EXPECT_EQ(held.Open((folder / "missing").c_str()), Result::Missing);
    EXPECT_FALSE(held.IsHeld());
    MoveByAnotherProcess(real, moved);
    EXPECT_TRUE(DirectoryExists(moved)) << "a new open gives up the folder held before";
    ASSERT_TRUE(MoveFileExA(moved.c_str(), real.c_str(), 0));

    ASSERT_EQ(held.Open(real.c_str()), Result::Held);
    held.Release();
    EXPECT_TRUE(MoveFileExA(real.c_str(), moved.c_str(), 0));
}

TEST(HeldFolder, SameFolderPathComparesAsWindowsNamesFolders)
{
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool same;
    };
    const Case cases[] = {
        {L"C:\\Program Files\\movani", L"C:\\Program Files\\movani", true},
        {L"\\\\?\\C:\\Program Files\\movani", L"c:\\PROGRAM FILES\\Movani", true},
        {L"C:\\Games\\movani\\", L"C:/Games/movani", true},
        {L"D:\\莫瓦", L"\\\\?\\D:\\莫瓦\\\\", true},
        {L"C:\\", L"\\\\?\\C:\\", true},
        {L"C:\\Games\\movani", L"C:\\Games\\movani2", false},
        {L"C:\\Games\\movani", L"D:\\Games\\movani", false},
        {L"C:\\Games\\movani", L"C:\\victim", false},
        {L"C:\\Games\\movani", L"C:\\Games", false},
    };
    for (const Case& c : cases) {
        // &c - cases gives the index of the failing case.
        EXPECT_EQ(platform::SameFolderPath(c.a, c.b), c.same) << static_cast<int>(&c - cases);
        EXPECT_EQ(platform::SameFolderPath(c.b, c.a), c.same) << static_cast<int>(&c - cases);
    }
}

// A new folder gets its own protected DACL: no write for ordinary users, and not the one a
// folder made with the default security in the same place gets.
TEST(MakeProtectedDirectory, MakesANewFolderOrdinaryUsersCannotWrite)
{
    TestFolder folder("protected");
    const std::string made = folder / "made";
    const std::string plain = folder / "plain";
    ASSERT_TRUE(platform::MakeProtectedDirectory(made.c_str()));
    ASSERT_TRUE(CreateDirectoryA(plain.c_str(), nullptr));
    EXPECT_TRUE(DirectoryExists(made));
    std::string why;
    EXPECT_FALSE(OrdinaryUsersMayWrite(made, &why)) << why;
    EXPECT_FALSE(FolderDacl(made).empty());
    EXPECT_NE(FolderDacl(made), FolderDacl(plain));

    // A protected folder made inside a protected one is also closed to ordinary users.
    ASSERT_TRUE(platform::MakeProtectedDirectory((made + "\\below").c_str()));
    EXPECT_FALSE(OrdinaryUsersMayWrite(made + "\\below", &why)) << why;
}

// Whatever stands at the name (a folder, a file, a link) stays as it was; nothing is made below
// a missing folder.
TEST(MakeProtectedDirectory, FailsWhereAnythingStandsAndChangesNothing)
{
    TestFolder folder("protected-taken");
    const std::string existing = folder / "existing";
    ASSERT_TRUE(CreateDirectoryA(existing.c_str(), nullptr));
    const std::string existingDacl = FolderDacl(existing);
    ASSERT_TRUE(WriteWholeFile(folder / "file", "a file"));
    PlantedLink link(folder / "link", existing);
    ASSERT_TRUE(link.Made());

    for (const char* name : {"existing", "file", "link"}) {
        // The error is cleared first, so ERROR_ALREADY_EXISTS must come from this call. A link to
        // an existing folder is refused the same way as the folder itself.
        SetLastError(0);
        EXPECT_FALSE(platform::MakeProtectedDirectory((folder / name).c_str())) << name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << name;
    }
    EXPECT_EQ(FolderDacl(existing), existingDacl);
    EXPECT_EQ(ReadWholeFile(folder / "file"), "a file");
    EXPECT_NE(GetFileAttributesA((folder / "link").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    // A missing parent is not made: the call fails and "missing" still does not exist.
    EXPECT_FALSE(platform::MakeProtectedDirectory((folder / "missing\\below").c_str()));
    EXPECT_FALSE(DirectoryExists(folder / "missing"));
}

} // namespace
