// Stand-in for the client's programs in the sample payload. Every copy records how it was
// started, so that tests can see which program ran, from where and with which arguments:
//   MOVANI_STUB_LOG      append "<module>\t<current dir>\t<command line>\r\n" to this file
//   MOVANI_STUB_HANG_MS  then stay alive this many milliseconds
//   MOVANI_STUB_CRASH    then end at once with an access-violation status
//   MOVANI_STUB_HOLD     a file name relative to the program's own folder: hold that file open,
//                        sharing nothing, while the program runs (as a running client holds its
//                        libraries)
// The client build (MOVANI_STUB_CLIENT) also shows the marked windows that the setup's
// running-client check looks for, logs "WM_CLOSE <wParam>" when one of them is asked to close,
// and exits then. MOVANI_STUB_MARK changes the markers:
//   none   no window is marked
//   wrong  each marker holds the other window's handle instead of its own
// MOVANI_STUB_STAY keeps it running after a close request, so that every request is logged.
// MOVANI_STUB_CLOSE_MS=<ms> makes it exit that long after the first close request instead of at
// once, as a client that takes its time to shut down; later requests are logged and change nothing.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void AppendToLog(const char* text)
{
    char logPath[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("MOVANI_STUB_LOG", logPath, sizeof logPath);
    if (n == 0 || n >= sizeof logPath) return;
    HANDLE file = CreateFileA(logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
    CloseHandle(file);
}

void LogStart()
{
    static char line[3 * 32768];
    char module[MAX_PATH] = {};
    char currentDir[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, module, sizeof module);
    GetCurrentDirectoryA(sizeof currentDir, currentDir);
    std::snprintf(line, sizeof line, "%s\t%s\t%s\r\n", module, currentDir, GetCommandLineA());
    AppendToLog(line);
}

DWORD EnvNumber(const char* name)
{
    char value[32];
    DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    if (n == 0 || n >= sizeof value) return 0;
    return static_cast<DWORD>(std::strtoul(value, nullptr, 10));
}

// The file named by MOVANI_STUB_HOLD, opened with no sharing; left open until the process ends.
void HoldFile()
{
    char name[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("MOVANI_STUB_HOLD", name, sizeof name);
    if (n == 0 || n >= sizeof name) return;
    char path[2 * MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    char* slash = std::strrchr(path, '\\');
    if (!slash) return;
    std::strcpy(slash + 1, name);
    HANDLE held = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) AppendToLog("HOLD failed\r\n");
}

#ifdef MOVANI_STUB_CLIENT
const char kMainMark[] = "{625922BE-A44B-40a8-B944-805C674807A5}";
const char kChildMark[] = "{FEB89833-9EB9-4240-9647-A0FA64524977}";

constexpr UINT_PTR kCloseTimerId = 1;
bool closing = false;

LRESULT CALLBACK ClientWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        char line[64];
        std::snprintf(line, sizeof line, "WM_CLOSE %llu\r\n", static_cast<unsigned long long>(wParam));
        AppendToLog(line);
        if (EnvNumber("MOVANI_STUB_STAY") || closing) return 0;
        closing = true;
        if (DWORD closeMs = EnvNumber("MOVANI_STUB_CLOSE_MS"))
            SetTimer(window, kCloseTimerId, closeMs, nullptr);
        else
            PostQuitMessage(0);
        return 0;
    }
    if (message == WM_TIMER && wParam == kCloseTimerId) {
        KillTimer(window, kCloseTimerId);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int RunClientWindows(HINSTANCE instance)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ClientWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "MovaniSampleClient";
    if (!RegisterClassA(&windowClass)) return 1;
    HWND main = CreateWindowExA(0, windowClass.lpszClassName, "movani", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                nullptr, nullptr, instance, nullptr);
    HWND child = CreateWindowExA(0, windowClass.lpszClassName, "", WS_CHILD, 0, 0, 10, 10, main, nullptr,
                                 instance, nullptr);
    if (!main || !child) return 1;
    char mark[16] = {};
    GetEnvironmentVariableA("MOVANI_STUB_MARK", mark, sizeof mark);
    if (std::strcmp(mark, "wrong") == 0) {
        SetPropA(main, kMainMark, child);
        SetPropA(child, kChildMark, main);
    } else if (std::strcmp(mark, "none") != 0) {
        SetPropA(main, kMainMark, main);
        SetPropA(child, kChildMark, child);
    }
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
#endif

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    (void)instance;
    LogStart();
    HoldFile();
    if (DWORD hang = EnvNumber("MOVANI_STUB_HANG_MS")) Sleep(hang);
    if (EnvNumber("MOVANI_STUB_CRASH")) ExitProcess(static_cast<UINT>(EXCEPTION_ACCESS_VIOLATION));
#ifdef MOVANI_STUB_CLIENT
    return RunClientWindows(instance);
#else
    return 0;
#endif
}
