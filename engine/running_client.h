// Before installing, the pages look for a running copy of the client and offer to close it,
// so that the install can replace its files. The question itself is asked by the caller's
// dialog: the engine only says what to ask.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

// The client's executable, as the pages look for it.
inline constexpr char kClientExePath[] = "\\movani.exe";
// The client marks its main window and one window below it with these properties, each
// holding the marked window's own handle.
inline constexpr wchar_t kClientMainWindowMark[] = L"{625922BE-A44B-40a8-B944-805C674807A5}";
inline constexpr wchar_t kClientChildWindowMark[] = L"{FEB89833-9EB9-4240-9647-A0FA64524977}";
inline constexpr char kRunningClientQuestion[] = "安装程序检测到莫瓦正在运行\n是否关闭程序继续安装？";

// Shows text as a yes/no question and returns the dialog's result; 6 (IDYES) is yes.
using AskYesNo = std::function<int(const char* text)>;
inline constexpr int kAnswerYes = 6;

// Id of the first running process whose executable file name equals, byte for byte, the part of
// path after its last backslash (all of it when there is none); 0 when there is none.
std::uint32_t FindProcessByExeName(const char* path);

// First top-level window whose property propertyName holds the window's own handle, of the
// process with that id when one is given; null when none.
HWND FindMarkedTopWindow(const wchar_t* propertyName, std::uint32_t process = 0);
// The same among the windows below parent, at any depth.
HWND FindMarkedChildWindow(HWND parent, const wchar_t* propertyName);

// How long the install waits for a client it asked to close before it counts the client's files
// as held.
inline constexpr std::uint32_t kClosingClientWaitMs = 15000;

// Both asks below look only at client processes not yet asked to close: a client that was asked
// and is still closing is not asked about again. A yes records the process (held open so that
// its id cannot pass to another process) for WaitForClosingClient.

// If the client runs, asks whether to close it. Yes: asks each running copy to close through its
// own marked windows and goes on at once. Any other answer (an empty ask counts as one) sends the
// cancel report.
// True means the user declined and the setup stops; false means go on.
bool CloseClientWindows(const AskYesNo& ask);
// If the client runs, asks whether to close it. Yes: ends the process of each running copy
// without waiting.
// Any other answer stops the setup, without a report. True means stop.
bool TerminateClient(const AskYesNo& ask);

// After the user agreed to close the running client: waits until every client process the
// setup asked to close has ended, up to 15 s. True when none runs any more (or none was asked).
bool WaitForClosingClient();
