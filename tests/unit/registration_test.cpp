/*
 * Tests the registry step of an install: choosing a root key from its short name, sizing and
 * converting values to UTF-16, quoting program paths into commands, logging each write to the
 * install log, and the full set of values RegisterClient writes inside a committed
 * InstallTransaction. The RegistryWrites fixture works under a test key in the current user's
 * hive. The Registration fixture works on the machine-wide uninstall, vendor and run keys. Both
 * fixtures delete their keys before and after each test, and both delete the log before each test,
 * so each test reads back only its own values and log lines.
 */
#include "engine/edition.h"
#include "engine/install_log.h"
#include "engine/install_transaction.h"
#include "engine/registration.h"
#include "tests/support/expected_install.h"
#include "tests/support/installed_state.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const char kTestKey[] = "Software\\movani-tests\\registration";

TEST(WriteRegistryString, RootNamesMatchExactlyAndDefaultToLocalMachine)
{
    // Matching is exact and case-sensitive: lower case, a trailing space, an empty name or the
    // long form all fall back to HKEY_LOCAL_MACHINE.
    const std::pair<const char*, HKEY> cases[] = {
        {"HKCR", HKEY_CLASSES_ROOT},  {"HKCU", HKEY_CURRENT_USER},   {"HKLM", HKEY_LOCAL_MACHINE},
        {"HKU", HKEY_USERS},          {"HKCC", HKEY_CURRENT_CONFIG}, {"hkcu", HKEY_LOCAL_MACHINE},
        {"HKCU ", HKEY_LOCAL_MACHINE}, {"", HKEY_LOCAL_MACHINE},     {"HKEY_CURRENT_USER", HKEY_LOCAL_MACHINE},
    };
    for (const auto& [name, root] : cases) EXPECT_EQ(ChooseRegistryRoot(name), root) << "[" << name << "]";
}

// The size passed to the registry counts no terminator: a 10-character value is 20 bytes.
TEST(WriteRegistryString, StoredSizeIsTwiceTheCodeUnitsWithoutTerminator)
{
    EXPECT_EQ(RegistryStringSize(L""), 0u);
    EXPECT_EQ(RegistryStringSize(L"0123456789"), 20u);
    // Two characters, then the 13 of "4826_Ondravel", then two more make 17 code units, which is
    // 34 bytes.
    EXPECT_EQ(RegistryStringSize(L"\u83AB\u74E64826_Ondravel\u4E13\u7248"), 34u); // the display name: 17 units
}

TEST(BuildInstalledCommand, QuotesTheProgramPathAndKeepsTheArguments)
{
    char out[kPathBufferSize];
    ASSERT_TRUE(BuildInstalledCommand(out, "C:\\Program Files\\movani4826_pwke", "cleanout.exe -s"));
    EXPECT_STREQ(out, "\"C:\\Program Files\\movani4826_pwke\\cleanout.exe\" -s");
    ASSERT_TRUE(BuildInstalledCommand(out, "D:\\mv", "movani.exe"));
    EXPECT_STREQ(out, "\"D:\\mv\\movani.exe\"");

    // 2 quotes, 244 folder characters, 1 backslash and the 12 of "cleanout.exe" make 259.
    std::string folder = "D:\\" + std::string(241, 'f'); // 244 + "\\cleanout.exe" + 2 quotes = 259 characters
    EXPECT_TRUE(BuildInstalledCommand(out, folder.c_str(), "cleanout.exe"));
    EXPECT_EQ(std::strlen(out), 259u);
    std::strcpy(out, "untouched");
    // One more folder character makes the command 260 characters long; it is refused and out keeps
    // its old contents.
    EXPECT_FALSE(BuildInstalledCommand(out, (folder + "f").c_str(), "cleanout.exe"));
    EXPECT_STREQ(out, "untouched");
}

class RegistryWrites : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clean();
        DeleteFileA(kInstallLogFile);
    }
    void TearDown() override { Clean(); }
    static void Clean()
    {
        // RegDeleteKeyA removes only a key without subkeys, so the child goes first, then the test
        // key, then its parent.
        RegDeleteKeyA(HKEY_CURRENT_USER, (std::string(kTestKey) + "\\child").c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, kTestKey);
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\movani-tests");
    }
};

TEST_F(RegistryWrites, ChineseValueIsStoredAsUtf16AndLoggedInGbk)
{
    // The log holds both forms: len 21 is the narrow text's byte count (4 Chinese characters at 2
    // bytes each plus 13), and len 17 is the wide text's code units.
    EXPECT_TRUE(WriteRegistryString("HKCU", kTestKey, "名称", EditionConstants::displayName));
    RegistryString stored = ReadRegistryString(HKEY_CURRENT_USER, kTestKey, "名称");
    ASSERT_TRUE(stored.found);
    EXPECT_EQ(stored.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(stored.wide, L"\u83AB\u74E64826_Ondravel\u4E13\u7248");
    const std::string first = "value data: 莫瓦4826_Ondravel专版\r\nlen :21\r\n"
                              "value data wbuffer: 莫瓦4826_Ondravel专版\r\nlen :17\r\n";
    EXPECT_EQ(ReadWholeFile(kInstallLogFile), first);

    // A second write to the same name replaces the value but appends its lines to the log, which
    // is not cleared between writes.
    EXPECT_TRUE(WriteRegistryString("HKCU", kTestKey, "名称", "second"));
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kTestKey, "名称").text, "second") << "replaced";
    EXPECT_EQ(ReadWholeFile(kInstallLogFile), first + ExpectedValueLogLines("second", 6)) << "appended";
}

// The registry functions return their error code and leave the thread's last-error code as it
// was, so a code read from GetLastError would be a stale one.
TEST_F(RegistryWrites, KeyThatCannotBeMadeIsLoggedWithTheRegistryErrorCodes)
{
    HKEY parent;
    // The parent is made volatile so that creating the lasting child under it must fail.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kTestKey, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              &parent, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(parent);
    // An unrelated code that would show up in the log if the error were taken from GetLastError
    // rather than from the registry call's return.
    SetLastError(12345);
    EXPECT_FALSE(WriteRegistryString("HKCU", (std::string(kTestKey) + "\\child").c_str(), "v", "data"));
    EXPECT_EQ(ReadWholeFile(kInstallLogFile),
              "create key error 1021\r\nset key error 6\r\n" + ExpectedValueLogLines("data", 4))
        << "1021: a volatile key takes no lasting subkey; 6: no key to store into";
}

// Text beyond the 1023 code units of the conversion buffer is refused whole, never stored cut.
TEST_F(RegistryWrites, DataTooLongForTheBufferIsNotStored)
{
    // 1024 characters are one more than the buffer takes: the log shows error 122 and an empty
    // wide buffer with len 0, and no value is created.
    std::string longData(1024, 'x');
    EXPECT_FALSE(WriteRegistryString("HKCU", kTestKey, "long", longData.c_str()));
    EXPECT_FALSE(ReadRegistryString(HKEY_CURRENT_USER, kTestKey, "long").found);
    EXPECT_EQ(ReadWholeFile(kInstallLogFile),
              "set key error 122\r\nvalue data: " + longData + "\r\nlen :1024\r\nvalue data wbuffer: \r\nlen :0\r\n");

    // Exactly 1023 characters still fit and are stored whole.
    std::string fits(1023, 'y');
    EXPECT_TRUE(WriteRegistryString("HKCU", kTestKey, "fits", fits.c_str()));
    EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, kTestKey, "fits").text, fits);
}

class Registration : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clean();
        DeleteFileA(kInstallLogFile);
        // Every Registration test uses this folder unless it sets its own.
        std::strcpy(installState.installDir, "C:\\Program Files\\movani4826_pwke");
    }
    void TearDown() override
    {
        Clean();
        ResetInstallState();
    }
    static void Clean()
    {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, kUninstallEntryKey);
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, kVendorKey);
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, EditionConstants::vendorKeyPath);
        HKEY run;
        // The run key is shared with other programs, so only the "movani" value is removed, never
        // the key.
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKeyPath, 0, KEY_SET_VALUE, &run) == ERROR_SUCCESS) {
            RegDeleteValueA(run, "movani");
            RegCloseKey(run);
        }
    }
    // The step as an install runs it, committed; the transaction keeps its journal in a scratch folder.
    static void Register()
    {
        TestFolder scratch("registration");
        InstallTransaction tx((scratch / "install").c_str());
        UnwrittenFile failed;
        // The transaction must begin before RegisterClient writes through it, and it is committed
        // after.
        ASSERT_TRUE(tx.Begin(&failed));
        EXPECT_TRUE(RegisterClient(installState.installDir, tx));
        EXPECT_TRUE(tx.Commit());
    }
    static void ExpectValues(const std::vector<ExpectedValue>& values)
    {
        std::string log;
        for (const auto& value : values) {
            EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, value.key, value.name).text, value.data) << value.name;
            // The expected log is built in the order of the list, so the writes must happen in
            // that same order.
            log += ExpectedValueLogLines(value.data, value.units);
        }
        EXPECT_EQ(ReadWholeFile(kInstallLogFile), log);
    }
};

TEST_F(Registration, AutoRunAddsTheQuotedRunValue)
{
    installState.autoRun = true;
    Register();
    auto values = ExpectedRegistration(installState.installDir, true);
    // Eleven values when autoRun is set.
    ASSERT_EQ(values.size(), 11u);
    ExpectValues(values);
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, kRunKeyPath, "movani").text,
              "\"C:\\Program Files\\movani4826_pwke\\movani.exe\"");
}

TEST_F(Registration, WithoutAutoRunNoRunValue)
{
    installState.autoRun = false;
    Register();
    ExpectValues(ExpectedRegistration(installState.installDir, false));
    EXPECT_FALSE(ReadRegistryString(HKEY_LOCAL_MACHINE, kRunKeyPath, "movani").found);
}

// A folder of 250 characters leaves no room for the program paths: those values are left out
// rather than stored naming another file.
TEST_F(Registration, ValuesThatDoNotFitAreLeftOut)
{
    // 3 + 247 = 250 characters; a quoted program path would be 250 + 1 + 10 for "movani.exe" + 2
    // quotes = 263, beyond the 259 that fit.
    std::string folder = "D:\\" + std::string(247, 'f');
    std::strcpy(installState.installDir, folder.c_str());
    installState.autoRun = true;
    Register();
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, kUninstallEntryKey, "InstallLocation").text, folder);
    for (const char* name : {"UninstallString", "QuietUninstallString", "DisplayIcon"})
        EXPECT_FALSE(ReadRegistryString(HKEY_LOCAL_MACHINE, kUninstallEntryKey, name).found) << name;
    EXPECT_FALSE(ReadRegistryString(HKEY_LOCAL_MACHINE, kVendorKey, "path").found);
    EXPECT_FALSE(ReadRegistryString(HKEY_LOCAL_MACHINE, kRunKeyPath, "movani").found);
    // Of the uninstall entry's values, only the six that fit remain.
    EXPECT_EQ(RegistryValueNames(HKEY_LOCAL_MACHINE, kUninstallEntryKey).size(), 6u);
}

} // namespace
