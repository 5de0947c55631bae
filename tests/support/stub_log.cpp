/*
 * Points the sample client's start log at a file and reads the log back. A start line is split at
 * its first two tabs, and tab-free lines are kept as notes. Programs are also found and ended by
 * executable file name, using a process snapshot.
 */
#include "tests/support/stub_log.h"

#include "tests/support/test_folder.h"

#include <windows.h>
#include <tlhelp32.h>

#include <sstream>

// StartProcess passes no environment block, so every program started after this call inherits the
// variable.
void SetStubLog(const std::string& path) { SetEnvironmentVariableA("MOVANI_STUB_LOG", path.c_str()); }

std::vector<StubStart> ReadStubLog(const std::string& path)
{
    std::vector<StubStart> starts;
    std::istringstream in(ReadWholeFile(path));
    std::string line;
    while (std::getline(in, line)) {
        // Lines may end in CRLF; getline removes only the '\n'.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t a = line.find('\t');
        std::size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        // A line with fewer than two tabs is not a start. Everything after the second tab, further
        // tabs included, is the command line: "a.exe\tC:\\x\t/s" gives module "a.exe", directory
        // "C:\\x", command line "/s".
        if (b == std::string::npos) continue;
        starts.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    }
    return starts;
}

std::vector<std::string> ReadStubNotes(const std::string& path)
{
    std::vector<std::string> notes;
    std::istringstream in(ReadWholeFile(path));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only lines with no tab at all are notes, so a line with exactly one tab lands in neither
        // list.
        if (line.find('\t') == std::string::npos) notes.push_back(line);
    }
    return notes;
}

namespace {

// Calls visit with the id of every process whose executable name matches; stops when it returns false.
template <class Visit>
void ForEachProcessNamed(const std::string& modulePath, Visit visit)
{
    // With no separator, find_last_of gives npos, and npos + 1 wraps to 0, keeping the whole
    // string.
    std::string name = modulePath.substr(modulePath.find_last_of("\\/") + 1);
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (lstrcmpiA(entry.szExeFile, name.c_str()) == 0 && !visit(entry.th32ProcessID)) break;
    CloseHandle(snapshot);
}

} // namespace

bool IsProgramRunning(const std::string& modulePath)
{
    bool found = false;
    // The assignment sets found, and returning its negation stops at the first match.
    ForEachProcessNamed(modulePath, [&](DWORD) { return !(found = true); });
    return found;
}

void EndProgram(const std::string& modulePath)
{
    ForEachProcessNamed(modulePath, [](DWORD id) {
        // A process that cannot be opened, for example because it has already ended, is skipped.
        if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
            TerminateProcess(process, 1);
            WaitForSingleObject(process, 5000);
            CloseHandle(process);
        }
        // Returning true goes on, so every match is ended in turn.
        return true;
    });
}
