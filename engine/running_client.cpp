#include "engine/running_client.h"

#include "engine/usage_reports.h"
#include "platform/process.h"
#include "platform/process_list.h"
#include "platform/window_messages.h"
#include "platform/window_search.h"

#include <cstring>

namespace {

// What both window searches carry through the enumeration.
struct MarkedWindowSearch {
    const wchar_t* propertyName;
    HWND found = nullptr;
};

// A window counts only when its marker holds its own handle. Returns false to stop the walk.
bool TakeIfMarked(MarkedWindowSearch& search, HWND window)
{
    if (platform::ReadWindowProperty(window, search.propertyName) != static_cast<HANDLE>(window)) return true;
    search.found = window;
    return false;
}

bool AnsweredYes(const AskYesNo& ask) { return ask && ask(kRunningClientQuestion) == kAnswerYes; }

bool ClientIsRunning() { return FindProcessByExeName(kClientExePath) != 0; }

// WM_CLOSE with wParam 1, as the client's protocol has it.
void AskToClose(HWND window) { platform::PostToWindow(window, WM_CLOSE, 1, 0); }

} // namespace

std::uint32_t FindProcessByExeName(const char* path)
{
    const char* slash = std::strrchr(path, '\\');
    const char* name = slash ? slash + 1 : path;
    std::uint32_t found = 0;
    platform::ForEachProcess([&](const platform::ProcessEntry& entry) {
        if (std::strcmp(entry.exeName, name) != 0) return true;
        found = entry.id;
        return false;
    });
    return found;
}

HWND FindMarkedTopWindow(const wchar_t* propertyName)
{
    MarkedWindowSearch search{propertyName};
    platform::ForEachTopWindow([&](HWND window) { return TakeIfMarked(search, window); });
    return search.found;
}

HWND FindMarkedChildWindow(HWND parent, const wchar_t* propertyName)
{
    MarkedWindowSearch search{propertyName};
    platform::ForEachChildWindow(parent, [&](HWND window) { return TakeIfMarked(search, window); });
    return search.found;
}

bool CloseClientWindows(const AskYesNo& ask)
{
    if (!ClientIsRunning()) return false;
    if (!AnsweredYes(ask)) {
        SendCancelReport();
        return true;
    }
    if (HWND main = FindMarkedTopWindow(kClientMainWindowMark)) AskToClose(main);
    // The main window is looked up afresh: it may already be gone.
    if (HWND main = FindMarkedTopWindow(kClientMainWindowMark))
        if (HWND child = FindMarkedChildWindow(main, kClientChildWindowMark)) AskToClose(child);
    return false;
}

bool TerminateClient(const AskYesNo& ask)
{
    std::uint32_t client = FindProcessByExeName(kClientExePath);
    if (client == 0) return false;
    if (!AnsweredYes(ask)) return true;
    platform::TerminateProcessById(client, 0);
    return false;
}
