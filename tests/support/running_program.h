// A program that a test starts and ends: whatever the test does, the program does not outlive it.
#pragma once

#include <windows.h>

#include <string>

class RunningProgram {
public:
    // Starts the executable with the test's environment and waits until it waits for input.
    explicit RunningProgram(const std::string& exePath);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool Started() const { return process_ != nullptr; }
    DWORD Id() const { return id_; }
    // True when it has ended, waiting at most timeoutMs; exitCode receives its status.
    bool Ended(DWORD timeoutMs = 0, DWORD* exitCode = nullptr) const;

private:
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
};
