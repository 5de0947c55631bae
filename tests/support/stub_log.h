// The sample client's programs append one line per start to the file named by MOVANI_STUB_LOG.
#pragma once

#include <string>
#include <vector>

// Where the end-to-end cases point the log.
inline constexpr char kStubLog[] = "C:\\stub.log";

struct StubStart {
    std::string module;
    std::string currentDir;
    std::string commandLine;
};

// Points MOVANI_STUB_LOG of this process (and so of every program it starts) at path.
void SetStubLog(const std::string& path);
std::vector<StubStart> ReadStubLog(const std::string& path);
// The log's other lines, such as the sample client's "WM_CLOSE <wParam>", in order.
std::vector<std::string> ReadStubNotes(const std::string& path);
// True while a process whose executable has this full path runs.
bool IsProgramRunning(const std::string& modulePath);
// Ends every process started from this executable name.
void EndProgram(const std::string& modulePath);
