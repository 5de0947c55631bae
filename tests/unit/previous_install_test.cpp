/*
 * Tests how a previous install is found and undone. A data file is chosen in the install folder,
 * preferring unins000.dat over uninstall.dat, and its first 192 bytes are split into two
 * NUL-padded fields. Only names that pass IsPlainName are used. The removal tests run
 * RemovePreviousDesktopShortcuts and RemovePreviousUninstallEntry inside one committed
 * InstallTransaction, against the all-users desktop and the HKLM uninstall keys. The fixture
 * points installState.installDir at a test folder first and resets the install state afterwards.
 */
#include "engine/install_transaction.h"
#include "engine/previous_install.h"
#include "tests/support/installed_state.h"
#include "tests/support/test_folder.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A data file's first 192 bytes: two NUL-padded fields.
std::string DataFile(const std::string& first, const std::string& name, std::size_t size = 704)
{
    // The first field starts at offset 0 and the name at 64. Everything else stays zero, which
    // gives the NUL padding; 704 bytes is the default file size.
    std::string bytes(size, '\0');
    bytes.replace(0, first.size(), first);
    bytes.replace(64, name.size(), name);
    return bytes;
}

std::string UninstallKey(const std::string& name)
{
    // Path of an entry under the HKLM uninstall key.
    return "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + name;
}

TEST(PreviousInstallData, InnoSetupLogIsChosenBeforeTheOwnFile)
{
    TestFolder folder("choose-data");
    char path[kPathBufferSize] = {};
    // With no data file the choice fails. uninstall.dat is taken once it exists, and unins000.dat
    // wins as soon as both are present.
    EXPECT_FALSE(ChoosePreviousInstallData(folder.Path().c_str(), path));
    ASSERT_TRUE(WriteWholeFile(folder / "uninstall.dat", "own"));
    ASSERT_TRUE(ChoosePreviousInstallData(folder.Path().c_str(), path));
    EXPECT_EQ(path, folder / "uninstall.dat");
    ASSERT_TRUE(WriteWholeFile(folder / "unins000.dat", "Inno"));
    ASSERT_TRUE(ChoosePreviousInstallData(folder.Path().c_str(), path));
    EXPECT_EQ(path, folder / "unins000.dat");
}

TEST(PreviousInstallData, FieldsEndAtTheirFirstNulOrFillTheirWidth)
{
    TestFolder folder("fields");
    PreviousInstallData data;
    // A 192-byte file whose fields have no NUL at all: each field is read to its full width of 64
    // and 128 characters.
    std::string full = DataFile(std::string(64, 'a'), std::string(128, 'b'), 192);
    ASSERT_TRUE(WriteWholeFile(folder / "full.dat", full));
    ASSERT_TRUE(ReadPreviousInstallData((folder / "full.dat").c_str(), &data));
    EXPECT_EQ(data.firstField, std::string(64, 'a'));
    EXPECT_EQ(data.nameField, std::string(128, 'b'));

    // A 9-byte file holds only the start of the first field. The rest reads as zero, so the name
    // is empty.
    ASSERT_TRUE(WriteWholeFile(folder / "short.dat", "short.lnk"));
    ASSERT_TRUE(ReadPreviousInstallData((folder / "short.dat").c_str(), &data));
    EXPECT_STREQ(data.firstField, "short.lnk");
    EXPECT_STREQ(data.nameField, "") << "a short file leaves the missing bytes zero";

    // A file that cannot be read makes the read fail.
    EXPECT_FALSE(ReadPreviousInstallData((folder / "missing.dat").c_str(), &data));
}

TEST(PreviousInstallData, InnoMarkIsCaseSensitive)
{
    const std::pair<const char*, bool> cases[] = {
        {"Inno Setup Uninstall Log (b)", true}, {"Inno", true}, {"inno setup", false}, {"Inn", false}, {"", false},
    };
    for (const auto& [first, inno] : cases) {
        // Only the head of the 704-byte file is split, as the program reads it.
        unsigned char head[kPreviousDataHeadSize];
        std::memcpy(head, DataFile(first, "x").data(), sizeof head);
        // The mark is a case-sensitive "Inno" prefix, so "Inn" and "inno setup" do not match.
        EXPECT_EQ(IsInnoSetupLog(SplitPreviousInstallData(head)), inno) << first;
    }
}

TEST(PreviousInstallData, OnlyPlainNamesAreUsed)
{
    const std::pair<std::string, bool> cases[] = {
        {"莫瓦_Ondravel专版.lnk", true},
        {"{5B3C1D52-7A2E-4C8E-9F51-2D7C4A1E6B90}", true},
        {"嘰游", true}, // GBK 0x87 0x5C: the second byte is no separator
        {"", true},
        {"a.b.lnk", true},
        {"..\\..\\x", false},
        {"../../x", false},
        {"..", false},
        {"C:\\x", false},
        {"C:x", false},
        {"sub\\key", false},
        {"sub/key", false},
        {std::string(128, 'n'), true},
        {std::string(129, 'n'), false},
    };
    // Anything with a separator, a drive colon or ".." is rejected, as is a name over 128
    // characters. Dots inside a name and the empty name pass.
    for (const auto& [name, plain] : cases) EXPECT_EQ(IsPlainName(name.c_str()), plain) << name;
}

// Removal steps on the all-users desktop and the uninstall keys of this prefix.
class PreviousInstallRemoval : public ::testing::Test {
protected:
    PreviousInstallRemoval() : folder_("previous-install") {}
    // Both removal steps read the install folder through installState, so it must point at the
    // test folder before Remove runs.
    void SetUp() override { std::strcpy(installState.installDir, folder_.Path().c_str()); }
    void TearDown() override { ResetInstallState(); }

    // Both steps as an install runs them, committed.
    void Remove()
    {
        // The transaction stages its work under an "install" subfolder. A failed Begin reports the
        // file and error it stopped on.
        InstallTransaction tx((folder_ / "install").c_str());
        UnwrittenFile failed;
        ASSERT_TRUE(tx.Begin(&failed)) << failed.path << " " << failed.error;
        EXPECT_TRUE(RemovePreviousDesktopShortcuts(installState.installDir, tx));
        EXPECT_TRUE(RemovePreviousUninstallEntry(folder_.Path().c_str(), tx));
        EXPECT_TRUE(tx.Commit());
    }
    static std::string Desktop(const std::string& name)
    {
        return SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\" + name;
    }
    TestFolder folder_;
};

TEST_F(PreviousInstallRemoval, OwnDataFileRemovesItsShortcutsAndBothKeys)
{
    const std::string names[] = {"莫瓦_Ondravel专版.lnk", "莫瓦4826_Ondravel专版.lnk", "嘰游.lnk"};
    for (const auto& name : names) ASSERT_TRUE(WriteWholeFile(Desktop(name), "earlier")) << name;
    // Plants each name's key and its "_is1" twin, which the removal deletes in pairs.
    for (const char* key : {"莫瓦4826_Ondravel专版", "莫瓦4826_Ondravel专版_is1", "嘰游", "嘰游_is1"})
        ASSERT_TRUE(PlantRegistryString(HKEY_LOCAL_MACHINE, UninstallKey(key), "DisplayName", "x")) << key;

    // The first field names one shortcut, and the name field gives another by adding ".lnk" plus
    // the two keys.
    const std::string data = DataFile("莫瓦_Ondravel专版.lnk", "莫瓦4826_Ondravel专版");
    ASSERT_TRUE(WriteWholeFile(folder_ / "uninstall.dat", data));
    Remove();
    // The data file is compared byte for byte, so the removal must not rewrite or delete it.
    EXPECT_TRUE(ReadWholeFile(folder_ / "uninstall.dat") == data) << "the data file is only read";
    EXPECT_FALSE(FileExists(Desktop(names[0])));
    EXPECT_FALSE(FileExists(Desktop(names[1])));
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, UninstallKey("莫瓦4826_Ondravel专版")));
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, UninstallKey("莫瓦4826_Ondravel专版_is1")));

    // An empty first field still lets the name field remove its own shortcut and both keys.
    ASSERT_TRUE(WriteWholeFile(folder_ / "uninstall.dat", DataFile("", "嘰游")));
    Remove();
    EXPECT_FALSE(FileExists(Desktop("嘰游.lnk")));
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, UninstallKey("嘰游")));
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, UninstallKey("嘰游_is1")));
}

TEST_F(PreviousInstallRemoval, EmptyNameDeletesNoKey)
{
    // With an empty name only "_is1" would be left, and that key belongs to another entry, so it
    // must survive.
    ASSERT_TRUE(PlantRegistryString(HKEY_LOCAL_MACHINE, UninstallKey("_is1"), "DisplayName", "another program"));
    ASSERT_TRUE(WriteWholeFile(folder_ / "uninstall.dat", DataFile("x.lnk", "")));
    Remove();
    EXPECT_TRUE(RegistryKeyExists(HKEY_LOCAL_MACHINE, UninstallKey("_is1")));
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, UninstallKey("_is1").c_str());
}

// The data file lies in a folder other users may write; names in it that reach outside the
// desktop folder or the entry's own key are not used.
TEST_F(PreviousInstallRemoval, PlantedNamesReachNothingOutside)
{
    // Two levels above the all-users desktop, the folder that relative names in the data file
    // would reach.
    const std::string usersFolder = SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\..\\..";
    const std::string victims[] = {usersFolder + "\\victim.txt", usersFolder + "\\victim.lnk", "C:\\victim.txt",
                                   "C:\\victim.lnk"};
    const std::string victimKeys[] = {UninstallKey("Other\\victim"), UninstallKey("Other\\victim_is1"),
                                      UninstallKey("C:\\victim"), UninstallKey("C:\\victim_is1")};
    // Each pair tries backslash, forward-slash and drive-absolute forms on both the shortcut field
    // and the key name.
    const std::pair<std::string, std::string> planted[] = {
        {"..\\..\\victim.txt", "..\\..\\victim"},
        {"../../victim.txt", "Other\\victim"},
        {"C:\\victim.txt", "C:\\victim"},
    };
    for (const auto& [first, name] : planted) {
        // The victims are planted again each round, so every planted pair is checked against
        // intact files and keys.
        for (const auto& victim : victims) ASSERT_TRUE(WriteWholeFile(victim, "keep")) << victim;
        for (const auto& key : victimKeys) ASSERT_TRUE(PlantRegistryString(HKEY_LOCAL_MACHINE, key, "v", "keep"));
        ASSERT_TRUE(WriteWholeFile(folder_ / "uninstall.dat", DataFile(first, name)));
        Remove();
        for (const auto& victim : victims) EXPECT_TRUE(FileExists(victim)) << first << " / " << name << ": " << victim;
        for (const auto& key : victimKeys)
            EXPECT_TRUE(RegistryKeyExists(HKEY_LOCAL_MACHINE, key)) << first << " / " << name << ": " << key;
    }
    for (const auto& victim : victims) DeleteFileA(victim.c_str());
    for (const auto& key : victimKeys) RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
    // Also deletes the parent keys the planting created under the uninstall key.
    for (const char* parent : {"Other", "C:"}) RegDeleteKeyA(HKEY_LOCAL_MACHINE, UninstallKey(parent).c_str());
}

} // namespace
