#include "engine/held_install_folder.h"
#include "engine/install_transaction.h"
#include "engine/payload.h"
#include "tests/support/folder_security.h"
#include "tests/support/test_folder.h"
#include "tests/support/unix_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Outcome = InstallFolderHold::Outcome;

// Missing folders on the way are made protected; one that existed keeps its permissions. The
// folder and every folder above it stay held: none can be renamed until the hold is released.
TEST(InstallFolderHold, MakesMissingFoldersProtectedAndHoldsTheWholeWay)
{
    TestFolder folder("hold-way");
    const std::string before = FolderDacl(folder.Path());
    const std::string target = folder / "new\\deep\\mv";
    InstallFolderHold held;
    ASSERT_EQ(held.Take((target + "\\").c_str()), Outcome::Held);
    EXPECT_TRUE(held.IsHeld());
    for (const std::string& made : {folder / "new", folder / "new\\deep", target}) {
        std::string why;
        EXPECT_TRUE(DirectoryExists(made)) << made;
        EXPECT_FALSE(OrdinaryUsersMayWrite(made, &why)) << made << ": " << why;
    }
    EXPECT_EQ(FolderDacl(folder.Path()), before);

    for (const std::string& way : {target, folder / "new\\deep", folder / "new", folder.Path()}) {
        EXPECT_FALSE(MoveFileExA(way.c_str(), (way + "-away").c_str(), 0)) << way;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << way;
    }
    held.Release();
    EXPECT_FALSE(held.IsHeld());
    EXPECT_TRUE(MoveFileExA(target.c_str(), (target + "-away").c_str(), 0));
}

// A link at the folder or on the way to it is refused and nothing is made through it; a file
// where a folder must be leaves the folder unavailable. Neither holds anything.
TEST(InstallFolderHold, RefusesALinkOnTheWayAndMakesNothingThroughIt)
{
    TestFolder folder("hold-refused");
    ASSERT_TRUE(CreateDirectoryA((folder / "victim").c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(folder / "file", "a file"));
    PlantedLink link(folder / "link", folder / "victim");
    ASSERT_TRUE(link.Made());
    struct Case {
        std::string folder;
        Outcome expected;
    };
    const Case cases[] = {
        {folder / "link", Outcome::Refused},
        {folder / "link\\", Outcome::Refused},
        {folder / "link\\mv", Outcome::Refused},
        {folder / "link\\new\\mv", Outcome::Refused},
        {folder / "file", Outcome::Unavailable},
        {folder / "file\\mv", Outcome::Unavailable},
    };
    for (const Case& c : cases) {
        InstallFolderHold held;
        EXPECT_EQ(static_cast<int>(held.Take(c.folder.c_str())), static_cast<int>(c.expected)) << c.folder;
        EXPECT_FALSE(held.IsHeld()) << c.folder;
    }
    EXPECT_TRUE(FolderNames(folder / "victim").empty()) << "nothing was made through the link";
    EXPECT_EQ(ReadWholeFile(folder / "file"), "a file");
}

TEST(InstallFolderHold, IsReachedWithoutLinksLooksAtEveryExistingFolderOnTheWay)
{
    TestFolder folder("reached");
    ASSERT_TRUE(CreateDirectoryA((folder / "real").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((folder / "victim").c_str(), nullptr));
    PlantedLink link(folder / "link", folder / "victim");
    ASSERT_TRUE(link.Made());
    struct Case {
        std::string folder;
        bool reached;
    };
    const Case cases[] = {
        {folder / "real", true},        {folder / "real\\missing\\mv", true}, {folder / "missing", true},
        {folder / "link", false},       {folder / "link\\", false},           {folder / "link\\mv", false},
        {folder / "link\\missing\\mv", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsReachedWithoutLinks(c.folder.c_str()), c.reached) << c.folder;
}

// The cleanup deletes nothing through a link: not below a link at the install folder's name (the
// install is refused before anything is made), and not a listed file below a listed folder that
// is a link (which Wine cannot remove).
TEST(DeleteCleanupList, DeletesNothingThroughALink)
{
    TestFolder folder("cleanup-links");
    const std::string outside = folder / "outside";
    ASSERT_TRUE(CreateDirectoryA(outside.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((outside + "\\config").c_str(), nullptr));
    for (const char* name : {"install.log", "update.tmp", "uninstall.dat", "config\\keep.cfg"})
        ASSERT_TRUE(WriteWholeFile(outside + "\\" + name, "outside"));
    const std::string mv = folder / "mv";
    ASSERT_TRUE(CreateDirectoryA(mv.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((mv + "\\tmp").c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(mv + "\\tmp\\update.tmp", "old"));
    ASSERT_TRUE(WriteWholeFile(mv + "\\uninst.exe", "old"));
    PlantedLink log(mv + "\\log", outside);
    PlantedLink linkedFolder(folder / "linked", outside);
    ASSERT_TRUE(log.Made() && linkedFolder.Made());

    {
        InstallTransaction linked((folder / "linked").c_str());
        UnwrittenFile failed;
        bool refused = false;
        EXPECT_FALSE(linked.Begin(&failed, &refused));
        EXPECT_TRUE(refused);
    }
    InstallTransaction tx(mv.c_str());
    UnwrittenFile failed;
    bool refused = false;
    ASSERT_TRUE(tx.Begin(&failed, &refused)) << failed.path << " " << failed.error;
    EXPECT_TRUE(DeleteCleanupList(mv.c_str(), tx));
    EXPECT_TRUE(tx.Commit());

    for (const char* name : {"install.log", "update.tmp", "uninstall.dat", "config\\keep.cfg"})
        EXPECT_EQ(ReadWholeFile(outside + "\\" + name), "outside") << name;
    EXPECT_EQ(FolderNames(outside).size(), 4u);
    EXPECT_FALSE(DirectoryExists(mv + "\\tmp"));
    EXPECT_FALSE(FileExists(mv + "\\uninst.exe"));
}

// No install begins in a folder that is a link, or a file: the first is refused, the second fails
// with ERROR_DIRECTORY, and nothing is made where the link points or beside the file.
TEST(InstallTransaction, BeginsOnlyInARealFolder)
{
    TestFolder folder("begin-links");
    ASSERT_TRUE(CreateDirectoryA((folder / "victim").c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(folder / "file", "a file"));
    PlantedLink link(folder / "link", folder / "victim");
    ASSERT_TRUE(link.Made());
    struct Case {
        const char* name;
        bool refused;
        std::int32_t error;
    };
    for (const Case& c : {Case{"link", true, 0}, Case{"file", false, ERROR_DIRECTORY}}) {
        InstallTransaction tx((folder / c.name).c_str());
        UnwrittenFile failed;
        bool refused = false;
        EXPECT_FALSE(tx.Begin(&failed, &refused)) << c.name;
        EXPECT_EQ(refused, c.refused) << c.name;
        if (!c.refused) {
            EXPECT_EQ(failed.error, c.error) << c.name;
        }
    }
    EXPECT_TRUE(FolderNames(folder / "victim").empty());
    EXPECT_EQ(ReadWholeFile(folder / "file"), "a file");
    EXPECT_EQ(FolderNames(folder.Path()).size(), 3u);
}

} // namespace
