// The whole install, run once on a thread of its own.
#pragma once

#include <windows.h>

// Runs every install step in order into installState.installDir as it finds it, records the
// outcome in installState.outcome and sets installState.installDone as its last action. A
// folder that is no install target, or that a link stands at or above when the install takes
// it, changes nothing and gives InstallOutcome::Refused. Only the
// first worker of the process runs; any later one returns at once and sets nothing.
DWORD WINAPI InstallWorker(void* unused);
