// Starting the real setup.exe of the build tree from an end-to-end test.
#pragma once

#include <string>

// Windows path of the build tree under test (MOVANI_BUILD_DIR, set by the test launcher).
std::string BuildDir();
std::string SetupExe();
// Runs "setup.exe <arguments>" in currentDir (empty: the test's own) and returns its exit
// status, or -1 when it did not end within timeoutMs.
int RunSetup(const std::string& arguments, const std::string& currentDir = "", unsigned timeoutMs = 60000);
