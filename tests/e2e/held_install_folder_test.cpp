// The install folder, and every folder above it, held from its check to the end of the install:
// another program of the user's can neither rename it away and put a link in its place, nor
// plant a link where the setup is about to make it. Folders the setup makes are closed to
// ordinary users; a folder the user had keeps its own permissions.
#include "tests/e2e/install_checks.h"
#include "tests/support/folder_security.h"
#include "tests/support/setup_run.h"
#include "tests/support/stub_log.h"
#include "tests/support/test_folder.h"
#include "tests/support/unix_link.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// What stands in D:\\victim before a run; every case checks that it is still all there.
void MakeVictim()
{
    ASSERT_TRUE(CreateDirectoryA("D:\\victim", nullptr));
    ASSERT_TRUE(CreateDirectoryA("D:\\victim\\config", nullptr));
    ASSERT_TRUE(WriteWholeFile("D:\\victim\\keep.txt", "keep"));
    ASSERT_TRUE(WriteWholeFile("D:\\victim\\config\\keep.cfg", "keep"));
}

std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const std::string& name : FolderNames(folder)) {
        names.push_back(name);
        if (DirectoryExists(folder + "\\" + name))
            for (const std::string& below : Listing(folder + "\\" + name)) names.push_back(name + "\\" + below);
    }
    return names;
}

void ExpectVictimUntouched()
{
    EXPECT_EQ(Listing("D:\\victim"), (std::vector<std::string>{"config", "config\\keep.cfg", "keep.txt"}))
        << "nothing was written into or deleted from the folder a link pointed at";
    EXPECT_EQ(ReadWholeFile("D:\\victim\\keep.txt"), "keep");
    EXPECT_EQ(ReadWholeFile("D:\\victim\\config\\keep.cfg"), "keep");
}

class HeldInstallFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeleteFileA(kStubLog);
        SetStubLog(kStubLog);
    }
    void TearDown() override { SetEnvironmentVariableA("MOVANI_STUB_HANG_MS", nullptr); }
};

// D:\\t\\movani holds what an earlier client left (config\\old.cfg, which the cleanup removes).
// Once the cleanup is done the setup pauses 1000 ms; this program, as any of the user's could,
// then renames the install folder and its parent away and puts a link to D:\\victim at each name
// it freed. The folders are held, so the renames are refused; were one not, nothing may be
// written or deleted in D:\\victim.
TEST_F(HeldInstallFolder, FolderRenamedDuringThePauseSendsNothingElsewhere)
{
    MakeVictim();
    ASSERT_TRUE(CreateDirectoryA("D:\\t", nullptr));
    ASSERT_TRUE(CreateDirectoryA("D:\\t\\movani", nullptr));
    ASSERT_TRUE(CreateDirectoryA("D:\\t\\movani\\config", nullptr));
    ASSERT_TRUE(WriteWholeFile("D:\\t\\movani\\config\\old.cfg", "old"));

    StartedSetup setup("/verysilent x D:\\t\\movani");
    ASSERT_TRUE(setup.Started());
    while (DirectoryExists("D:\\t\\movani\\config") && setup.Running()) Sleep(1);
    ASSERT_TRUE(setup.Running()) << "the setup is still in its pause after the cleanup";

    struct Rename {
        const char* folder;
        const char* away;
        const char* link;
        bool renamed;
        DWORD error;
    };
    Rename renames[] = {
        {"D:\\t\\movani", "D:\\t\\movani-away", "D:\\t\\movani", false, 0},
        {"D:\\t", "D:\\t-away", "D:\\t", false, 0},
    };
    for (Rename& r : renames) {
        r.renamed = MoveFileExA(r.folder, r.away, 0) != FALSE;
        r.error = r.renamed ? 0 : GetLastError();
        if (r.renamed) {
            EXPECT_TRUE(MakeUnixLink(r.link, "D:\\victim")) << r.link;
        }
    }
    int status = setup.Wait();
    for (const Rename& r : renames) {
        if (r.renamed) RemoveUnixLink(r.link);
        std::printf("%s: %s (error %lu)\n", r.folder, r.renamed ? "renamed" : "held", r.error);
    }

    ExpectVictimUntouched();
    if (!renames[0].renamed && !renames[1].renamed) {
        EXPECT_EQ(renames[0].error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(renames[1].error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(status, 1);
        ExpectCompleteInstall("D:\\t\\movani");
    } else {
        EXPECT_TRUE(status == 1 || status == 3) << status;
    }
    EXPECT_FALSE(FileExists("D:\\t\\movani\\config\\old.cfg")) << "the cleanup ran in the real folder";
}

// The folder is missing when the setup starts and is made a link to D:\\victim by another
// program while the start report runs (the collector takes 1500 ms here), before the install
// makes it: the install is refused and nothing goes through the link. The same for a link in
// the place of a missing folder above it.
TEST_F(HeldInstallFolder, LinkMadeWhereTheFolderWasMissingIsNeverWrittenThrough)
{
    MakeVictim();
    SetEnvironmentVariableA("MOVANI_STUB_HANG_MS", "1500");
    struct Case {
        const char* folder;
        const char* link;
    };
    const Case cases[] = {{"D:\\mv", "D:\\mv"}, {"D:\\new\\mv", "D:\\new"}};
    for (const Case& c : cases) {
        DeleteFileA(kStubLog);
        StartedSetup setup(std::string("/verysilent x ") + c.folder);
        ASSERT_TRUE(setup.Started());
        while (ReadStubLog(kStubLog).empty() && setup.Running()) Sleep(1);
        ASSERT_TRUE(setup.Running()) << c.folder;
        PlantedLink link(c.link, "D:\\victim");
        ASSERT_TRUE(link.Made()) << c.link;
        EXPECT_EQ(setup.Wait(), 2) << c.folder << ": the link stood there before the install took the folder";
        ExpectVictimUntouched();
    }
}

// Every folder the setup makes on the way to the install folder, and the install folder itself,
// gives ordinary users (Users, Authenticated Users, Everyone, Interactive) no write, and has
// not the permissions a folder made in the same place by default gets.
TEST_F(HeldInstallFolder, FoldersTheSetupMakesAreClosedToOrdinaryUsers)
{
    ASSERT_TRUE(CreateDirectoryA("D:\\plain", nullptr));
    ASSERT_EQ(RunSetup("/verysilent x D:\\made\\by\\setup"), 1);
    ExpectCompleteInstall("D:\\made\\by\\setup");
    for (const char* folder : {"D:\\made", "D:\\made\\by", "D:\\made\\by\\setup"}) {
        std::string why;
        EXPECT_FALSE(OrdinaryUsersMayWrite(folder, &why)) << folder << ": " << why;
        EXPECT_NE(FolderDacl(folder), FolderDacl("D:\\plain")) << folder << ": " << FolderDacl(folder);
    }
}

// A folder the user had before the install keeps its own permissions, and so does one above it.
TEST_F(HeldInstallFolder, AnExistingFolderKeepsItsOwnPermissions)
{
    ASSERT_TRUE(CreateDirectoryA("D:\\games", nullptr));
    ASSERT_TRUE(CreateDirectoryA("D:\\games\\movani", nullptr));
    const std::string parentBefore = FolderDacl("D:\\games");
    const std::string folderBefore = FolderDacl("D:\\games\\movani");
    ASSERT_FALSE(folderBefore.empty());
    ASSERT_EQ(RunSetup("/verysilent x D:\\games\\movani"), 1);
    ExpectCompleteInstall("D:\\games\\movani");
    EXPECT_EQ(FolderDacl("D:\\games"), parentBefore);
    EXPECT_EQ(FolderDacl("D:\\games\\movani"), folderBefore);
}

} // namespace
