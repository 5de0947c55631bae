// Starting a program from a test.
#pragma once

#include <windows.h>

#include <string>

// CreateProcessA(module, commandLine, ...) with the given creation flags, in currentDir (empty: the
// test's own). Under a loaded bench Wine has been seen to refuse to start a process at all; the
// program has not run then, so trying again changes nothing a case checks. A few tries are made,
// and each refusal is printed with its error. False when every try was refused.
bool StartProcess(const char* module, const std::string& commandLine, DWORD flags, const std::string& currentDir,
                  PROCESS_INFORMATION* info);
