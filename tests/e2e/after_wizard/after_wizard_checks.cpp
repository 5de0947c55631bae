// Windows-side checks of what a wizard run driven from the Unix side left in its prefix; the
// driving scripts (tests/e2e/wizard/*.sh) run them in the same prefix after the setup ended.
#include "engine/edition.h"
#include "engine/payload.h"
#include "engine/running_client.h"
#include "tests/support/expected_install.h"
#include "tests/support/installed_state.h"
#include "tests/support/setup_build.h"
#include "tests/support/stub_log.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string kWizardInstallFolder = DefaultInstallFolder();

std::string StubLogPath()
{
    char path[MAX_PATH] = {};
    GetEnvironmentVariableA("MOVANI_STUB_LOG", path, sizeof path);
    return path;
}

// The install of a wizard run is a silent install's, but for the autorun value.
void ExpectInstall(const std::string& folder, bool autoRun)
{
    int present = 0;
    for (int i = 0; i < PayloadCatalogue.count; ++i) {
        std::string file = folder + "\\" + PayloadCatalogue.slots[i];
        for (char& c : file)
            if (c == '/') c = '\\';
        present += FileExists(file) ? 1 : 0;
    }
    EXPECT_EQ(present, 107);
    for (const auto& value : ExpectedRegistration(folder, autoRun)) {
        RegistryString stored = ReadRegistryString(HKEY_LOCAL_MACHINE, value.key, value.name);
        ASSERT_TRUE(stored.found) << value.name;
        EXPECT_EQ(stored.text, value.data) << value.name;
    }
    EXPECT_EQ(ReadRegistryString(HKEY_LOCAL_MACHINE, kRunKeyPath, "movani").found, autoRun);
    for (const auto& shortcut : ExpectedShortcuts(folder)) {
        Shortcut read = ReadShortcut(shortcut.link);
        ASSERT_TRUE(read.loaded) << shortcut.link;
        EXPECT_EQ(read.target, shortcut.target) << shortcut.link;
    }
}

// A quick install's run: the install, the client started, the reports; installReport is the
// install report's ending, which says whether the vendor key was there before.
void ExpectQuickInstallRun(const std::string& installReport)
{
    ExpectInstall(kWizardInstallFolder, false);
    // The setup starts the client without waiting for it, so the client's record of its start may
    // come after the setup has ended (under emulation it takes seconds). Waited for, up to 30 s.
    const std::string client = kWizardInstallFolder + "\\movani.exe";
    std::vector<StubStart> starts;
    for (int i = 0; i < 300; ++i, Sleep(100)) {
        starts = ReadStubLog(StubLogPath());
        if (std::any_of(starts.begin(), starts.end(), [&](const StubStart& s) { return s.module == client; })) break;
    }
    bool clientStarted = false;
    bool animationStarted = false;
    std::string reports;
    for (const StubStart& start : starts) {
        if (start.module == client) {
            clientStarted = true;
            EXPECT_EQ(start.currentDir, "C:\\start-here");
        }
        if (start.module.find("\\RIRodud") != std::string::npos) {
            animationStarted = true;
            EXPECT_EQ(start.module, kWizardInstallFolder + "\\" + SetupUnderTest().iconAnimationProgram)
                << (SetupUnderTest().wow64 ? "under WOW64" : "outside WOW64");
            EXPECT_NE(start.commandLine.find(std::string(" -install_icon_animation ") + EditionConstants::shortcutName),
                      std::string::npos)
                << start.commandLine;
        }
        if (start.commandLine.find("68635409_4826") != std::string::npos) reports += start.commandLine + "\n";
    }
    EXPECT_TRUE(clientStarted);
    EXPECT_TRUE(animationStarted);
    EXPECT_NE(reports.find("_n/2 startinstall"), std::string::npos) << reports;
    EXPECT_NE(reports.find("_n/4 quickinstall"), std::string::npos) << reports;
    EXPECT_NE(reports.find(installReport + "\n"), std::string::npos) << reports;
    EXPECT_EQ(reports.find("cancelinstall"), std::string::npos) << reports;
}

TEST(AfterWizard, QuickInstall) { ExpectQuickInstallRun("_n/0 install"); }

// The same over an earlier install, whose vendor key the install report mentions.
TEST(AfterWizard, QuickUpdate) { ExpectQuickInstallRun("_n/1 install"); }

// The earlier install's client, started by the script from the install folder: once it shows its
// marked window (waited for, up to 60 s under emulation) the setup can ask it to close; it must
// hold its library as the script asked, or the case would show nothing.
// How many top-level windows carry the client's main-window marker.
int MarkedClientWindows()
{
    int count = 0;
    for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT))
        count += GetPropW(window, kClientMainWindowMark) == window;
    return count;
}

// MOVANI_MARKED_CLIENTS: how many copies of the client show their windows (1 when unset);
// MOVANI_HELD_LIBRARY: the library the last one holds (mvcore.dll when unset).
TEST(AfterWizard, ClientRunsAndHoldsItsLibrary)
{
    char wanted[16] = {}, held[MAX_PATH] = {};
    if (GetEnvironmentVariableA("MOVANI_MARKED_CLIENTS", wanted, sizeof wanted) == 0) std::strcpy(wanted, "1");
    if (GetEnvironmentVariableA("MOVANI_HELD_LIBRARY", held, sizeof held) == 0) std::strcpy(held, "mvcore.dll");
    const int clients = std::atoi(wanted);
    for (int i = 0; i < 600 && MarkedClientWindows() < clients; ++i) Sleep(100);
    ASSERT_EQ(MarkedClientWindows(), clients) << "copies of the client showing a marked window";
    const std::string library = kWizardInstallFolder + "\\" + held;
    HANDLE file = CreateFileA(library.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD error = GetLastError();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    EXPECT_EQ(file, INVALID_HANDLE_VALUE) << library << " is not held";
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

// A client that did not close in time: the update changed nothing. The earlier install is still
// registered as the silent install left it, no client was started and no install was reported.
TEST(AfterWizard, EarlierInstallKeptForAClientStillClosing)
{
    ExpectInstall(kWizardInstallFolder, false);
    std::string reports;
    for (const StubStart& start : ReadStubLog(StubLogPath())) {
        EXPECT_EQ(start.module.find("\\movani.exe"), std::string::npos) << "a client was started: " << start.module;
        if (start.commandLine.find("68635409_4826") != std::string::npos) reports += start.commandLine + "\n";
    }
    EXPECT_NE(reports.find("_n/4 quickinstall"), std::string::npos) << reports;
    EXPECT_EQ(reports.find(" install\n"), std::string::npos) << "an install was reported: " << reports;
}

} // namespace
