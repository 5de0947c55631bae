// The wizard's costs, measured from outside and inside:
//   bench_wizard start SETUP_EXE RUNS   "welcome <ms>": process start to the welcome page shown;
//                                       "start-cpu <ms>": CPU used until the page has faded in;
//                                       "idle-cpu <ms>": CPU the process then uses in 10 s idle
//   bench_wizard tick TICKS             "tick <us>": one progress tick of the progress page
#include "engine/edition.h"
#include "engine/install_state.h"
#include "wizard/progress_page.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

double Now()
{
    // <chrono> cannot be compiled into GBK (it spells the micro sign), so the counter is read directly.
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double CpuMs(HANDLE process)
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(process, &created, &exited, &kernel, &user);
    auto ms = [](FILETIME t) { return (static_cast<double>(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 10000.0; };
    return ms(kernel) + ms(user);
}

int MeasureStart(const char* setup, int runs)
{
    for (int i = 0; i < runs; ++i) {
        std::string line = std::string("\"") + setup + "\"";
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info = {};
        double t0 = Now();
        if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return 1;
        HWND page = nullptr;
        while (!page && Now() - t0 < 20000) {
            page = FindWindowA(nullptr, EditionConstants::windowTitle);
            if (page && !IsWindowVisible(page)) page = nullptr;
            if (!page) Sleep(1);
        }
        double t1 = Now();
        if (page) {
            std::printf("welcome %.1f\n", t1 - t0);
            Sleep(1000); // the fade-in ends
            double before = CpuMs(info.hProcess);
            std::printf("start-cpu %.1f\n", before);
            Sleep(10000);
            std::printf("idle-cpu %.1f\n", CpuMs(info.hProcess) - before);
        }
        TerminateProcess(info.hProcess, 0);
        WaitForSingleObject(info.hProcess, 10000);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        std::fflush(stdout);
    }
    return 0;
}

bool NoThread(DWORD(WINAPI*)(void*)) { return true; }
DWORD WINAPI NoInstall(void*) { return 0; }

int MeasureTicks(int ticks)
{
    installState.installDone.store(true, std::memory_order_release);
    ThirdMainDlg page({NoThread, NoInstall});
    HWND window = page.Create(nullptr);
    if (!window) return 1;
    ShowWindow(window, SW_SHOW);
    for (int i = 0; i < 18; ++i) SendMessageA(window, WM_TIMER, 2012, 0);
    for (int i = 0; i < ticks; ++i) {
        double t0 = Now();
        SendMessageA(window, WM_TIMER, 2010, 0);
        std::printf("tick %.1f\n", (Now() - t0) * 1000.0);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "start" && argc == 4) return MeasureStart(argv[2], std::atoi(argv[3]));
    if (mode == "tick" && argc == 3) return MeasureTicks(std::atoi(argv[2]));
    std::fprintf(stderr, "usage: bench_wizard start SETUP_EXE RUNS | tick TICKS\n");
    return 2;
}
