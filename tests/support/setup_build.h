// Which build of setup.exe an end-to-end run tests, and what a user of it sees on 64-bit Windows.
// The bench runs the same cases against both builds: the 64-bit one natively, and the 32-bit
// release as Windows runs it there, under WOW64. A case takes whatever depends on the build from
// here, never from a literal.
#pragma once

#include <windows.h>

#include <string>

struct SetupBuild {
    bool wow64;                       // a 32-bit program on 64-bit Windows
    std::string programFiles;         // its %ProgramFiles%, without a trailing backslash
    REGSAM registryView;              // where its writes below HKEY_LOCAL_MACHINE\SOFTWARE land
    const char* iconAnimationProgram; // the client program it runs for the icon animation
};

// Read once, from the header of the build tree's setup.exe (SetupExe()).
const SetupBuild& SetupUnderTest();

// Where the setup installs by default: "<programFiles>\movani4826_pwke".
std::string DefaultInstallFolder();
