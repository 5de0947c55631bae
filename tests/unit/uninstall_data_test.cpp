/*
 * Checks the uninstall data image and how WriteUninstallData writes it. The image has a fixed
 * 704-byte layout that is matched byte for byte against the expected image. WriteUninstallData
 * puts that image into uninstall.dat inside a given folder. Each file test first leaves earlier
 * text in the install log, then compares the whole log afterwards. The log should hold only what
 * this write recorded: the path, then success or the open failure with its error code, a note when
 * an earlier file was there, or nothing at all when the path is too long.
 */
#include "engine/uninstall_data.h"
#include "tests/support/expected_install.h"
#include "tests/support/test_folder.h"
#include "tests/support/unix_link.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UninstallData, LayoutOfTheSixFields)
{
    unsigned char image[kUninstallDataSize];
    BuildUninstallData(image);
    // The length argument keeps any zero bytes inside the image, which a plain C-string copy would
    // stop at.
    std::string bytes(reinterpret_cast<const char*>(image), sizeof image);
    EXPECT_EQ(bytes.size(), 704u);
    EXPECT_TRUE(bytes == ExpectedUninstallData());
    EXPECT_NE(bytes.substr(0, 4), "Inno") << "the next setup must take it for the setup's own file";
}

class UninstallDataFile : public ::testing::Test {
protected:
    UninstallDataFile() : folder_("uninstall-data") {}
    // No expected log contains this text, so each write starts the log afresh, including the
    // too-long case that then logs nothing.
    void SetUp() override { ASSERT_TRUE(WriteWholeFile(kInstallLogFile, "the log of an earlier install\r\n")); }
    TestFolder folder_;
};

TEST_F(UninstallDataFile, WrittenWholeAndLoggedInAFreshLog)
{
    WriteUninstallData(folder_.Path().c_str());
    EXPECT_TRUE(ReadWholeFile(folder_ / "uninstall.dat") == ExpectedUninstallData());
    EXPECT_EQ(ReadWholeFile(kInstallLogFile), folder_ / "uninstall.dat\r\ncreate file succeed\r\n");
}

TEST_F(UninstallDataFile, EarlierFileIsReplacedAndNoted)
{
    ASSERT_TRUE(WriteWholeFile(folder_ / "uninstall.dat", std::string(1000, 'o')));
    WriteUninstallData(folder_.Path().c_str());
    EXPECT_TRUE(ReadWholeFile(folder_ / "uninstall.dat") == ExpectedUninstallData());
    EXPECT_EQ(ReadWholeFile(kInstallLogFile), "path file exit\r\n" + (folder_ / "uninstall.dat\r\ncreate file succeed\r\n"));
}

TEST_F(UninstallDataFile, FolderThatCannotBeWrittenIsLoggedWithItsErrorCode)
{
    std::string missing = folder_ / "missing";
    WriteUninstallData(missing.c_str());
    EXPECT_FALSE(FileExists(missing + "\\uninstall.dat"));
    // Error code 3 is ERROR_PATH_NOT_FOUND, because the folder was never created.
    EXPECT_EQ(ReadWholeFile(kInstallLogFile), missing + "\\uninstall.dat\r\nopen failed\r\nerror code   3\r\n");
}

// A link in the folder's place is never written through: the file is not written, and the log
// says why (ERROR_STOPPED_ON_SYMLINK).
TEST_F(UninstallDataFile, LinkInTheFolderPlaceIsNeverWrittenThrough)
{
    ASSERT_TRUE(CreateDirectoryA((folder_ / "elsewhere").c_str(), nullptr));
    PlantedLink link(folder_ / "linked", folder_ / "elsewhere");
    ASSERT_TRUE(link.Made());
    EXPECT_FALSE(WriteUninstallData((folder_ / "linked").c_str()));
    EXPECT_FALSE(FileExists(folder_ / "elsewhere\\uninstall.dat"));
    EXPECT_EQ(ReadWholeFile(kInstallLogFile), (folder_ / "linked\\uninstall.dat\r\nopen failed\r\nerror code   681\r\n"));
}

// A data file path beyond 259 characters is never cut to name another file: no file, an empty log.
TEST_F(UninstallDataFile, FolderTooLongForItsDataFile)
{
    std::string folder = "C:\\" + std::string(243, 'f'); // + "\\uninstall.dat" = 260 characters
    WriteUninstallData(folder.c_str());
    EXPECT_EQ(ReadWholeFile(kInstallLogFile), "");
}

} // namespace
