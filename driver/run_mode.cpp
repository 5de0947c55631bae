/*
 * Picks the run mode. "/verysilent" must be the first argument, and a count of four (program plus
 * three arguments) adds the folder.
 */
#include "driver/run_mode.h"

#include <cstring>

namespace {
const char kSilentSwitch[] = "/verysilent";
}

RunMode ChooseRunMode(int argc, const char* const* argv)
{
    if (argc < 2 || std::strcmp(argv[1], kSilentSwitch) != 0) return RunMode::Wizard;
    return argc == 4 ? RunMode::SilentWithFolder : RunMode::SilentDefaultFolder;
}
