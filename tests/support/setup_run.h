// Starting the real setup.exe of the build tree from an end-to-end test.
#pragma once

#include <windows.h>

#include <string>

// Windows path of the build tree under test (MOVANI_BUILD_DIR, set by the test launcher).
std::string BuildDir();
std::string SetupExe();

// A setup program started without waiting for it; ended, if it still runs, when this goes.
// How long a run may take before a case calls it hung. A guard, not a measure: an update of 1500
// settings files under the emulated 32-bit bench, beside other cases, has taken over a minute.
constexpr unsigned kSetupRunLimitMs = 240000;

class StartedSetup {
public:
    // Runs "<exePath> <arguments>" in currentDir (empty: the test's own).
    // Suspended: its first thread waits for Resume, so a test can act before any of its code runs.
    enum class Start { Running, Suspended };
    explicit StartedSetup(const std::string& arguments, const std::string& exePath = SetupExe(),
                          const std::string& currentDir = "", Start start = Start::Running);
    ~StartedSetup();
    StartedSetup(const StartedSetup&) = delete;
    StartedSetup& operator=(const StartedSetup&) = delete;

    bool Started() const { return process_ != nullptr; }
    // Lets a suspended setup run; false when it was not suspended.
    bool Resume();
    bool Running() const;
    // Its exit status, or -1 when it did not end within timeoutMs.
    int Wait(unsigned timeoutMs = kSetupRunLimitMs);
    // Ends it at once, as a user ending it or a power cut would, and waits until it has gone.
    void Kill();

private:
    HANDLE process_ = nullptr;
    HANDLE suspendedThread_ = nullptr;
};

// Runs "setup.exe <arguments>" in currentDir (empty: the test's own) and returns its exit
// status, -1 when it did not end within timeoutMs (it is then ended), or -2 when it did not start.
int RunSetup(const std::string& arguments, const std::string& currentDir = "", unsigned timeoutMs = kSetupRunLimitMs);
