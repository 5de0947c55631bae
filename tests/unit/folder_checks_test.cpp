#include "engine/edition.h"
#include "wizard/folder_checks.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The engine's folder rules with the dialogs recorded: each notice and question in order, and
// the answer to every question given by the test.
struct RecordingOps {
    explicit RecordingOps(int answer = IDYES)
    {
        ops = EngineFolderOps();
        ops.tell = [this](const char* text) { shown.push_back(std::string("tell:") + text); };
        ops.ask = [this, answer](const char* text) {
            shown.push_back(std::string("ask:") + text);
            return answer;
        };
    }
    FolderCheckOps ops;
    std::vector<std::string> shown;
};

std::string Tell(const char* text) { return std::string("tell:") + text; }
std::string Ask(const char* text) { return std::string("ask:") + text; }

// What the page takes from its edit box: the folder, or "refused" for a text it will not take.
std::string Read(const std::string& text)
{
    char dir[kPathBufferSize];
    std::memset(dir, 'x', sizeof dir);
    if (!ReadFolderText(text.c_str(), dir)) return "refused";
    return dir;
}

TEST(ReadFolderText, DropsOneTrailingBackslashAndRefusesWhatIsTooLongInsteadOfCuttingIt)
{
    EXPECT_EQ(Read("C:\\Games\\movani\\"), "C:\\Games\\movani");
    EXPECT_EQ(Read("C:\\Games\\\\"), "C:\\Games\\");
    EXPECT_EQ(Read("D:\\"), "D:");
    EXPECT_EQ(Read("D:\\游戏\\錦運"), "D:\\游戏\\錦運") << "運 ends in the byte of \"\\\" and stays whole";
    EXPECT_EQ(Read("D:\\錦運\\"), "D:\\錦運");
    EXPECT_EQ(Read(""), "");
    const std::string longest = "C:\\" + std::string(256, 'a');
    EXPECT_EQ(Read(longest), longest);
    EXPECT_EQ(Read(longest + "a"), "refused");
    EXPECT_EQ(Read("C:\\" + std::string(300, 'a')), "refused");
}

// Both orders on folders of a real scratch area. Space is the engine's own reading of drive C:,
// which holds far more than 22 MiB here; the space cases replace it.
TEST(FolderChecks, NextAndEnterRefuseOrAskInTheirOwnOrder)
{
    TestFolder scratch("folder_checks");
    const std::string fresh = scratch / "new\\movani";
    const std::string existing = scratch.Path();
    const std::string illegal = scratch / "a\\b|c";
    struct Case {
        std::string folder;
        bool next; // the next button, else Enter
        int answer;
        bool starts;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {fresh, true, IDYES, true, {}},
        {fresh, false, IDYES, true, {}},
        // No install target, by either action: each refused with its own message before
        // anything is asked or made (a relative folder, a drive root, a part Windows would cut
        // short to name another folder, a folder too long for the client's files).
        {"movani", true, IDYES, false, {Tell(kFolderMissingText)}},
        {"movani", false, IDYES, false, {Tell(kIllegalFolderText)}},
        {"D:", true, IDYES, false, {Tell(kFolderMissingText)}},
        {"D:", false, IDYES, false, {Tell(kIllegalFolderText)}},
        {"D:\\", true, IDYES, false, {Tell(kFolderMissingText)}},
        {"D:\\", false, IDYES, false, {Tell(kIllegalFolderText)}},
        {"D:.", false, IDYES, false, {Tell(kIllegalFolderText)}},
        {"", false, IDYES, false, {Tell(kIllegalFolderText)}},
        {"", true, IDYES, false, {Tell(kFolderMissingText)}},
        {scratch / "made\\.", true, IDYES, false, {Tell(kFolderMissingText)}},
        {scratch / "made\\.", false, IDYES, false, {Tell(kIllegalFolderText)}},
        {scratch / "made\\x\\..", true, IDYES, false, {Tell(kFolderMissingText)}},
        {scratch / "made\\x ", false, IDYES, false, {Tell(kIllegalFolderText)}},
        {scratch / ("made\\" + std::string(237 - scratch.Path().size() - 6, 'l')), true, IDYES, false,
         {Tell(kFolderMissingText)}},
        {illegal, true, IDYES, false, {Tell(kIllegalCharsText)}},
        {existing, true, IDNO, false, {Ask(kOverwriteQuestionText)}},
        {existing, true, IDYES, true, {Ask(kOverwriteQuestionText)}},
        {existing, false, IDNO, false, {Ask(kOverwriteQuestionOnEnterText)}},
        {existing, false, IDYES, true, {Ask(kOverwriteQuestionOnEnterText)}},
    };
    for (const Case& c : cases) {
        RecordingOps rec(c.answer);
        bool starts = c.next ? CheckFolderOnNext(c.folder.c_str(), rec.ops) : CheckFolderOnEnter(c.folder.c_str(), rec.ops);
        EXPECT_EQ(starts, c.starts) << c.folder << (c.next ? " next" : " enter");
        EXPECT_EQ(rec.shown, c.shown) << c.folder << (c.next ? " next" : " enter");
    }
    // The parents are made as the checks go, and the folder itself is not.
    EXPECT_TRUE(DirectoryExists(scratch / "new"));
    EXPECT_FALSE(DirectoryExists(fresh));
    // The illegal-character check comes after the parents: C:\...\a stays behind.
    EXPECT_TRUE(DirectoryExists(scratch / "a"));
    // A refused folder made nothing.
    EXPECT_FALSE(DirectoryExists(scratch / "made"));
}

TEST(FolderChecks, SpaceThresholdIs22MiBInclusiveForEveryAction)
{
    TestFolder scratch("folder_space");
    const std::string folder = scratch / "movani";
    for (float free : {21.5f, 21.99f, 22.0f, 22.5f}) {
        RecordingOps rec;
        rec.ops.freeSpaceMiB = [free](const char*) { return free; };
        bool enough = free >= 22.0f;
        std::vector<std::string> expected;
        if (!enough) expected.push_back(Tell(kDiskSpaceText));
        EXPECT_EQ(CheckFolderOnNext(folder.c_str(), rec.ops), enough) << free;
        EXPECT_EQ(CheckFolderOnEnter(folder.c_str(), rec.ops), enough) << free;
        EXPECT_EQ(CheckQuickInstall(true, folder.c_str(), rec.ops), enough) << free;
        if (!enough) expected = {Tell(kDiskSpaceText), Tell(kDiskSpaceText), Tell(kDiskSpaceText)};
        EXPECT_EQ(rec.shown, expected) << free;
    }
}

TEST(FolderChecks, QuickInstallChecksAgreementThenParentsThenSpace)
{
    TestFolder scratch("quick_checks");
    struct Case {
        bool agreed;
        std::string folder;
        float free;
        bool starts;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {false, scratch / "movani", 0.0f, false, {Tell(kAgreementMissingText)}},
        {true, "Q:\\nowhere\\movani", 100.0f, false, {Tell(kDefaultFolderMissingText)}},
        // A default taken over from an earlier install is checked as any other folder.
        {true, "C:\\", 100.0f, false, {Tell(kDefaultFolderMissingText)}},
        {true, scratch / "old\\.", 100.0f, false, {Tell(kDefaultFolderMissingText)}},
        {true, scratch / "movani", 21.5f, false, {Tell(kDiskSpaceText)}},
        {true, scratch / "movani", 22.0f, true, {}},
    };
    for (const Case& c : cases) {
        RecordingOps rec;
        float free = c.free;
        rec.ops.freeSpaceMiB = [free](const char*) { return free; };
        EXPECT_EQ(CheckQuickInstall(c.agreed, c.folder.c_str(), rec.ops), c.starts) << c.folder;
        EXPECT_EQ(rec.shown, c.shown) << c.folder;
    }
}

TEST(ComposeBrowsedFolder, AppendsTheLeafOnceAndRefusesWhatDoesNotFit)
{
    char out[kPathBufferSize] = "unchanged";
    ASSERT_TRUE(ComposeBrowsedFolder("D:\\Games", EditionConstants::folderLeafName, out));
    EXPECT_STREQ(out, "D:\\Games\\movani4826_pwke");
    ASSERT_TRUE(ComposeBrowsedFolder("D:\\", EditionConstants::folderLeafName, out));
    EXPECT_STREQ(out, "D:\\movani4826_pwke");
    ASSERT_TRUE(ComposeBrowsedFolder("D:\\Games", "", out));
    EXPECT_STREQ(out, "D:\\Games\\movani");
    ASSERT_TRUE(ComposeBrowsedFolder("D:\\錦運", EditionConstants::folderLeafName, out)); // 運: DF 5C
    EXPECT_STREQ(out, "D:\\錦運\\movani4826_pwke");

    // 259 characters in all is the longest that fits: "\" and the 15-character leaf take 16.
    const std::string leaf = EditionConstants::folderLeafName;
    const std::string fits = "C:\\" + std::string(259 - 16 - 3, 'a');
    ASSERT_TRUE(ComposeBrowsedFolder(fits.c_str(), leaf.c_str(), out));
    EXPECT_EQ(std::string(out), fits + "\\" + leaf);
    EXPECT_EQ(std::strlen(out), 259u);

    std::strcpy(out, "C:\\kept");
    const std::string tooLong = fits + "a";
    EXPECT_FALSE(ComposeBrowsedFolder(tooLong.c_str(), leaf.c_str(), out));
    EXPECT_STREQ(out, "C:\\kept");
    const std::string picked259 = "C:\\" + std::string(256, 'b');
    EXPECT_FALSE(ComposeBrowsedFolder(picked259.c_str(), leaf.c_str(), out));
    EXPECT_STREQ(out, "C:\\kept");
}

TEST(AcceptBrowsedFolder, TakesOnlyAPickThatMakesAnInstallTarget)
{
    const std::string leaf = EditionConstants::folderLeafName;
    struct Case {
        std::string picked;
        bool taken;
    } cases[] = {
        {"D:\\Games", true},
        {"D:\\", true},
        {"D:\\Games\\x.", false},             // the leaf would go below a part Windows cuts short
        {"C:\\" + std::string(200, 'p'), true},  // 219 characters: the client's files fit below
        {"C:\\" + std::string(215, 'p'), false}, // fits 259, but the client's files would not
        {"C:\\" + std::string(240, 'p'), false}, // does not even fit 259 with the leaf
    };
    for (const Case& c : cases) {
        RecordingOps rec;
        char out[kPathBufferSize] = "C:\\kept";
        EXPECT_EQ(AcceptBrowsedFolder(c.picked.c_str(), leaf.c_str(), out, rec.ops), c.taken) << c.picked;
        if (c.taken) {
            EXPECT_EQ(std::string(out), c.picked + (c.picked.back() == '\\' ? "" : "\\") + leaf);
            EXPECT_TRUE(rec.shown.empty());
        } else {
            EXPECT_STREQ(out, "C:\\kept") << c.picked;
            EXPECT_EQ(rec.shown, std::vector<std::string>{Tell(kIllegalFolderText)}) << c.picked;
        }
    }
}

} // namespace
