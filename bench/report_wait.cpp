// How long a usage report holds its caller: the carried collector written out and started
// the way the reports start it, once exiting at once and once hanging (MOVANI_STUB_HANG_MS).
// Prints one line per run: "<case> <milliseconds>".
#include "engine/file_helpers.h"
#include "engine/usage_reports.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

double TimeOneRun(const std::string& collector)
{
    // <chrono> cannot be compiled into GBK (it spells the micro sign), so the counter is read directly.
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    RunAndWait(("\"" + collector + "\" 68635409_4826/2.4400.12900_n/2 startinstall").c_str());
    QueryPerformanceCounter(&end);
    return 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

} // namespace

int main(int argc, char** argv)
{
    int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string collector = std::string(temp) + "bench-collector.exe";
    if (!WriteResourceToFile(kCollectorResourceId, kCollectorResourceType, collector.c_str())) return 1;
    for (int i = 0; i < runs; ++i) std::printf("quick %.1f\n", TimeOneRun(collector));
    SetEnvironmentVariableA("MOVANI_STUB_HANG_MS", "10000");
    for (int i = 0; i < runs; ++i) std::printf("hung %.1f\n", TimeOneRun(collector));
    SetEnvironmentVariableA("MOVANI_STUB_HANG_MS", "200");
    for (int i = 0; i < runs; ++i) std::printf("runs-200ms %.1f\n", TimeOneRun(collector));
    return 0;
}
