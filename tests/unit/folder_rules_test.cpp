/*
 * Tests the install-folder rules. These cover expanding a {VARIABLE} placeholder from the
 * environment, switching a folder between slash and backslash forms, rejecting illegal characters,
 * measuring free space, making parent folders, and reading a previously registered install
 * location. ScopedEnvironment and Resolve run ResolveInstallDir on a fixed-size buffer under a
 * chosen environment. The registry fixture removes the uninstall key around each test and seeds
 * installState.installDir, so a refused read can be seen to leave it unchanged. Several cases use
 * double-byte characters whose second byte equals that of a backslash, to check that paths are
 * split by character rather than by byte.
 */
#include "engine/edition.h"
#include "engine/folder_rules.h"
#include "tests/support/folder_security.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Sets an environment variable for one test and puts the old value back after it.
class ScopedEnvironment {
public:
    // The old value is saved only when it fit the buffer. GetEnvironmentVariableA returns 0 for an
    // unset name and the needed size when the buffer is too small. Both cases leave had_ false, so
    // the destructor deletes the variable rather than restoring it.
    ScopedEnvironment(const char* name, const char* value) : name_(name)
    {
        char old[4096];
        DWORD n = GetEnvironmentVariableA(name, old, sizeof old);
        had_ = n > 0 && n < sizeof old;
        if (had_) old_ = old;
        SetEnvironmentVariableA(name, value);
    }
    // Passing nullptr to SetEnvironmentVariableA deletes the variable, so a name that was unset
    // before the test is unset again after it.
    ~ScopedEnvironment() { SetEnvironmentVariableA(name_, had_ ? old_.c_str() : nullptr); }

private:
    // Only the pointer is kept, so the name must outlive the object; every use here passes a
    // string literal.
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// Copies text into a zeroed buffer, keeping one byte for the terminator, and lets
// ResolveInstallDir rewrite it in place. It returns whatever the buffer holds afterwards, so a
// refused expansion shows up as the unchanged input.
std::string Resolve(const char* text, bool* ok = nullptr)
{
    char dir[kPathBufferSize] = {};
    std::strncpy(dir, text, sizeof dir - 1);
    bool result = ResolveInstallDir(dir);
    if (ok) *ok = result;
    return dir;
}

// A trailing backslash on the variable is not doubled when joined. With the variable unset, a
// fixed fallback folder is produced instead.
TEST(ResolveInstallDir, ExpandsTheVariableWithOneSeparator)
{
    {
        ScopedEnvironment env("PROGRAMFILES", "C:\\Program Files");
        EXPECT_EQ(Resolve(EditionConstants::initialInstallDir), "C:\\Program Files\\movani4826_pwke");
    }
    {
        ScopedEnvironment env("PROGRAMFILES", "D:\\Apps\\");
        EXPECT_EQ(Resolve(EditionConstants::initialInstallDir), "D:\\Apps\\movani4826_pwke");
    }
    {
        ScopedEnvironment env("PROGRAMFILES", nullptr);
        EXPECT_EQ(Resolve(EditionConstants::initialInstallDir), "C:\\program files\\movani");
    }
}

// A relative variable value is joined to the current directory, and the / from the template
// becomes a backslash, e.g. Apps gives <current>\Apps\movani.
TEST(ResolveInstallDir, MakesARelativeFolderAbsolute)
{
    char current[MAX_PATH];
    GetCurrentDirectoryA(sizeof current, current);
    ScopedEnvironment env("MOVANI_RELATIVE", "Apps");
    EXPECT_EQ(Resolve("{MOVANI_RELATIVE}/movani"), std::string(current) + "\\Apps\\movani");
}

// "C:\" plus 250 characters is 253, and adding "\movani4826_pwke" (16 characters) gives 269, more
// than the buffer holds. The text therefore stays as the template and ok turns false.
TEST(ResolveInstallDir, RefusesAResultThatDoesNotFit)
{
    std::string longValue = "C:\\" + std::string(250, 'v');
    ScopedEnvironment env("PROGRAMFILES", longValue.c_str());
    bool ok = true;
    EXPECT_EQ(Resolve(EditionConstants::initialInstallDir, &ok), "{PROGRAMFILES}/movani4826_pwke");
    EXPECT_FALSE(ok);

    // A 303-character value cannot even be read into the 4096-byte-free path buffer; it must fail
    // rather than be treated like an unset variable that falls back to the default folder.
    ScopedEnvironment tooLong("MOVANI_TOO_LONG", ("C:\\" + std::string(300, 'w')).c_str());
    EXPECT_EQ(Resolve("{MOVANI_TOO_LONG}/x", &ok), "{MOVANI_TOO_LONG}/x");
    EXPECT_FALSE(ok) << "a variable longer than the buffer is not the fallback folder";
}

// ToSlashForm turns each backslash into /, adds one trailing / and writes a backslash copy that
// keeps, but never adds, a trailing separator. ToBackslashForm then drops the trailing one, so
// "D:\" ends as "D:" and "" goes to "/" and back to "".
TEST(SeparatorForms, SlashFormThenBackslashForm)
{
    struct Case {
        const char* ui;
        const char* slash;
        const char* copy;
        const char* backslash;
    };
    const Case cases[] = {
        {"C:\\Program Files\\movani4826_pwke", "C:/Program Files/movani4826_pwke/", "C:\\Program Files\\movani4826_pwke",
         "C:\\Program Files\\movani4826_pwke"},
        {"D:\\", "D:/", "D:\\", "D:"},
        {"E:/a/", "E:/a/", "E:\\a\\", "E:\\a"},
        {"", "/", "", ""},
        // 運 and 錦 end in the byte of "\": they stay whole, and a folder ending in one keeps it.
        {"D:\\游戏\\錦運", "D:/游戏/錦運/", "D:\\游戏\\錦運", "D:\\游戏\\錦運"},
        {"D:/運\\", "D:/運/", "D:\\運\\", "D:\\運"},
    };
    for (const auto& c : cases) {
        char dir[kPathBufferSize] = {};
        char copy[kPathBufferSize];
        // Filling copy with 'x' makes a missing terminator or an unwritten copy show up in the
        // comparison.
        std::memset(copy, 'x', sizeof copy);
        std::strcpy(dir, c.ui);
        EXPECT_TRUE(ToSlashForm(dir, copy));
        EXPECT_STREQ(dir, c.slash) << c.ui;
        EXPECT_STREQ(copy, c.copy) << c.ui;
        ToBackslashForm(dir);
        EXPECT_STREQ(dir, c.backslash) << c.ui;
    }
}

// 259 characters leave no room for the added slash, so ToSlashForm reports failure and the length
// stays 259.
TEST(SeparatorForms, SlashFormOfAFullBufferStaysUnterminatedBySlash)
{
    char dir[kPathBufferSize] = {};
    char copy[kPathBufferSize];
    std::string full = "C:\\" + std::string(256, 'a'); // 259 characters
    std::strcpy(dir, full.c_str());
    EXPECT_FALSE(ToSlashForm(dir, copy));
    EXPECT_EQ(std::strlen(dir), 259u);
}

// Each of * : ? | < > " and / after the two-character drive prefix makes the folder illegal. The
// colon of "C:" itself is allowed, as are spaces, backslashes and double-byte text.
TEST(HasIllegalPathChars, ChecksEverythingAfterTheDrivePrefix)
{
    const std::pair<const char*, bool> cases[] = {
        {"C:\\a*b", true}, {"C:\\a:b", true},   {"C:\\a?b", true},  {"C:\\a|b", true}, {"C:\\a<b", true},
        {"C:\\a>b", true}, {"C:\\a\"b", true},  {"C:\\a/b", true},  {"C:\\a b", false}, {"C:\\", false},
        {"C:", false},     {"C:\\a\\b", false}, {"C:\\莫瓦", false},
    };
    for (const auto& [folder, illegal] : cases) EXPECT_EQ(HasIllegalPathChars(folder), illegal) << folder;
}

// Bytes are divided by 1048576, so 21 MiB plus 524288 bytes gives 21.5, and 5<<32 bytes gives
// 5×4096. A UNC share and a relative path both give 0.
TEST(FreeSpace, ConvertsBytesToMiBAndFailsToZero)
{
    EXPECT_FLOAT_EQ(FreeBytesToMiB(22ull * 1048576), 22.0f);
    EXPECT_FLOAT_EQ(FreeBytesToMiB(21ull * 1048576 + 524288), 21.5f);
    EXPECT_FLOAT_EQ(FreeBytesToMiB(5ull << 32), 5.0f * 4096.0f);
    EXPECT_LT(FreeBytesToMiB(21ull * 1048576 + 524288), kRequiredFreeSpaceMiB);
    EXPECT_GT(GetFreeSpaceMiB("C:\\Program Files"), 0.0f);
    EXPECT_EQ(GetFreeSpaceMiB("\\\\server\\share"), 0.0f);
    EXPECT_EQ(GetFreeSpaceMiB("relative"), 0.0f);
}

// Each folder it makes is closed to ordinary users, as Program Files is.
TEST(EnsureParentDirectories, CreatesEveryFolderButTheLastComponent)
{
    TestFolder folder("parents");
    // The last component, Y, is taken as a file name even without an extension, so only X is made.
    std::string target = folder / "X\\Y";
    EXPECT_TRUE(EnsureParentDirectories(target.c_str()));
    EXPECT_TRUE(DirectoryExists(folder / "X"));
    EXPECT_FALSE(DirectoryExists(target));
    std::string why;
    EXPECT_FALSE(OrdinaryUsersMayWrite(folder / "X", &why)) << why;

    std::string slashed = folder.Path() + "/A/B/file.dat";
    EXPECT_TRUE(EnsureParentDirectories(slashed.c_str()));
    EXPECT_TRUE(DirectoryExists(folder / "A\\B"));
    EXPECT_FALSE(FileExists(folder / "A\\B\\file.dat"));

    // A plain file where a folder must go, or a UNC share, makes the call fail.
    ASSERT_TRUE(WriteWholeFile(folder / "plain", "a file, not a folder"));
    EXPECT_FALSE(EnsureParentDirectories((folder / "plain\\sub\\x").c_str()));
    EXPECT_FALSE(EnsureParentDirectories("\\\\server\\share\\x"));

    // A folder named with a character whose second byte is that of "\" is made whole, and no
    // folder named after half of it.
    EXPECT_TRUE(EnsureParentDirectories((folder / "錦運\\運\\file.dat").c_str()));
    EXPECT_TRUE(DirectoryExists(folder / "錦運\\運"));
    EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"A", "X", "plain", "錦運"}))
        << "no folder made of half a character";
    // A bare name has no parent folder to make and counts as success.
    EXPECT_TRUE(EnsureParentDirectories("nothing-to-make"));
}

// The uninstall key is deleted before and after each test so every test starts without a
// registered location. installDir is set to a known folder so a refused read can be seen to leave
// it unchanged.
class PreviousInstallLocation : public ::testing::Test {
protected:
    void SetUp() override
    {
        keyPath_ = std::string("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + EditionConstants::displayName;
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, keyPath_.c_str());
        std::strcpy(installState.installDir, "C:\\Program Files\\movani4826_pwke");
    }
    void TearDown() override
    {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, keyPath_.c_str());
        ResetInstallState();
    }
    void WriteLocation(const std::string& value)
    {
        HKEY key;
        ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, keyPath_.c_str(), &key), ERROR_SUCCESS);
        // The size includes the terminating NUL, which REG_SZ data stores.
        RegSetValueExA(key, "InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
        RegCloseKey(key);
    }
    std::string keyPath_;
};

TEST_F(PreviousInstallLocation, TakesTheRegisteredFolderAsItIs)
{
    EXPECT_FALSE(ReadPreviousInstallLocation());
    EXPECT_STREQ(installState.installDir, "C:\\Program Files\\movani4826_pwke");

    // The %movani% text is kept as written; the registered location is not expanded.
    WriteLocation("E:\\Old\\%movani%");
    EXPECT_TRUE(ReadPreviousInstallLocation());
    EXPECT_STREQ(installState.installDir, "E:\\Old\\%movani%");
}

TEST_F(PreviousInstallLocation, RefusesAValueThatWouldBeCutShort)
{
    // A 303-character value is refused rather than cut short into installDir.
    WriteLocation("E:\\" + std::string(300, 'o'));
    EXPECT_FALSE(ReadPreviousInstallLocation());
    EXPECT_STREQ(installState.installDir, "C:\\Program Files\\movani4826_pwke");
}

} // namespace
