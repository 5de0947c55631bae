// Starting the installed client and its icon-animation program at the end of a wizard install.
#pragma once

#include "engine/install_state.h"

#include <cstddef>

// 309 characters and a NUL.
inline constexpr std::size_t kIconAnimationCommandSize = 310;

// The icon-animation program that fits the system: the 64-bit one when a 32-bit setup runs on
// 64-bit Windows (WOW64).
const char* ChooseIconAnimationProgram(bool wow64);

// out := the quoted program path in folder, " -install_icon_animation " and the shortcut name.
// False (out untouched) when it would not fit 309 characters: the program is then not run.
bool BuildIconAnimationCommand(char (&out)[kIconAnimationCommandSize], const char* folder, bool wow64);

// Starts installState.installDir\fileName in a new console, with the setup's own current folder
// and no arguments, and does not wait; a refused start is tried again for about two seconds.
// False when it could not be started or named.
bool LaunchClient(const char* fileName);

// Runs the icon-animation command for this system (a refused start tried again for about two
// seconds) and waits for it at most 3000 ms.
void RunIconAnimation();
