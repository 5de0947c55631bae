// The whole install, run once on a thread of its own.
#pragma once

#include <windows.h>

// Runs every install step in order and sets installState.installDone as its last action.
DWORD WINAPI InstallWorker(void* unused);
