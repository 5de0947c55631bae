// The extraction and the install sequence timed inside the program, which carries the setup's
// own payload resources. One run per start, so that bench/run can flush the disk between runs:
//   bench_extract.exe extract FOLDER   the cleanup list, then the 107 files, into FOLDER
//   bench_extract.exe worker FOLDER    the whole install sequence (InstallWorker) into FOLDER
// Prints "<mode> <milliseconds>"; the worker's time includes its fixed 1000 ms pause.
#include "engine/folder_rules.h"
#include "engine/install_state.h"
#include "engine/install_worker.h"
#include "engine/path_text.h"
#include "engine/payload.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

// <chrono> cannot be compiled into GBK (it spells the micro sign), so the counter is read directly.
double Milliseconds(const LARGE_INTEGER& start, const LARGE_INTEGER& end)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || !IsInstallableFolder(argv[2])) {
        std::fprintf(stderr, "usage: bench_extract.exe extract|worker FOLDER\n");
        return 2;
    }
    LARGE_INTEGER start, end;
    if (std::strcmp(argv[1], "extract") == 0) {
        char folder[kPathBufferSize];
        char copy[kPathBufferSize];
        if (!CopyPath(folder, argv[2]) || !ToSlashForm(folder, copy)) return 2;
        QueryPerformanceCounter(&start);
        DeleteCleanupList(folder);
        ExtractPayload(folder);
        QueryPerformanceCounter(&end);
    } else if (std::strcmp(argv[1], "worker") == 0) {
        if (!CopyPath(installState.installDir, argv[2])) return 2;
        installState.autoRun = false; // as in a silent run
        QueryPerformanceCounter(&start);
        InstallWorker(nullptr);
        QueryPerformanceCounter(&end);
    } else {
        return 2;
    }
    std::printf("%s %.1f\n", argv[1], Milliseconds(start, end));
    return 0;
}
