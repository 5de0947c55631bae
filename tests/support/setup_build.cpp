/*
 * Works out once which setup.exe build is under test, by its binary type, and derives from it the
 * Program Files folder, registry view and animation program.
 */
#include "tests/support/setup_build.h"

#include "engine/edition.h"
#include "tests/support/setup_run.h"

namespace {

SetupBuild ReadSetupBuild()
{
    DWORD kind = SCS_64BIT_BINARY;
    // If GetBinaryTypeA fails, kind keeps its 64-bit start value and the 64-bit build is assumed.
    GetBinaryTypeA(SetupExe().c_str(), &kind);
    if (kind == SCS_32BIT_BINARY) return {true, "C:\\Program Files (x86)", KEY_WOW64_32KEY, "RIRodud64.exe"};
    return {false, "C:\\Program Files", KEY_WOW64_64KEY, "RIRodud.exe"};
}

} // namespace

const SetupBuild& SetupUnderTest()
{
    // A function-local static is initialised once, on first use, even when several threads call
    // this.
    static const SetupBuild build = ReadSetupBuild();
    return build;
}

std::string DefaultInstallFolder() { return SetupUnderTest().programFiles + "\\" + EditionConstants::folderLeafName; }
