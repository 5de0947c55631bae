#include "engine/running_client.h"

#include "engine/usage_reports.h"
#include "platform/path_chars.h"
#include "platform/process.h"
#include "platform/process_list.h"
#include "platform/window_messages.h"
#include "platform/window_search.h"

#include <cstring>
#include <mutex>
#include <vector>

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

const char* ExeNameOf(const char* path)
{
    std::size_t slash = platform::LastSeparator(path, "\\");
    return slash != platform::kNoSeparator ? path + slash + 1 : path;
}

// A client process the user agreed to close. The handle keeps its id from passing to another
// process until the wait has seen it end.
struct AskedClient {
    std::uint32_t id;
    UniqueHandle process;
};

// The pages ask on the UI thread, the install worker waits on its own. Entries are added by the
// asks and removed only by the wait, so the wait may use their handles without holding the lock.
std::mutex askedMutex;
std::vector<AskedClient> askedClients;

bool WasAsked(std::uint32_t id)
{
    std::lock_guard<std::mutex> lock(askedMutex);
    for (const AskedClient& client : askedClients)
        if (client.id == id) return true;
    return false;
}

bool IsClientProcess(std::uint32_t id)
{
    bool found = false;
    platform::ForEachProcess([&](const platform::ProcessEntry& entry) {
        if (entry.id != id) return true;
        found = std::strcmp(entry.exeName, ExeNameOf(kClientExePath)) == 0;
        return false;
    });
    return found;
}

// Every running client not yet asked to close, in the process list's order.
std::vector<std::uint32_t> FindClientsNotAsked()
{
    std::vector<std::uint32_t> found;
    platform::ForEachProcess([&](const platform::ProcessEntry& entry) {
        if (std::strcmp(entry.exeName, ExeNameOf(kClientExePath)) == 0 && !WasAsked(entry.id)) found.push_back(entry.id);
        return true;
    });
    return found;
}

// The id is looked up again once the handle is held: the client may have ended while the
// question was up, and its id gone to another process, which is then neither waited for nor
// ended. False when the client with that id is gone.
bool RememberAsked(std::uint32_t id)
{
    UniqueHandle process = platform::OpenProcessToWait(id);
    if (!process || !IsClientProcess(id)) return false;
    std::lock_guard<std::mutex> lock(askedMutex);
    askedClients.push_back({id, std::move(process)});
    return true;
}

// WM_CLOSE with wParam 1, as the client's protocol has it.
void AskToClose(HWND window) { platform::PostToWindow(window, WM_CLOSE, 1, 0); }

// The marked main window of the client process, then the marked window below it, each asked to
// close. Windows of another process (a second copy, another user's) are left to their own ask.
void AskWindowsToClose(std::uint32_t process)
{
    if (HWND main = FindMarkedTopWindow(kClientMainWindowMark, process)) AskToClose(main);
    // The main window is looked up afresh: it may already be gone.
    if (HWND main = FindMarkedTopWindow(kClientMainWindowMark, process))
        if (HWND child = FindMarkedChildWindow(main, kClientChildWindowMark)) AskToClose(child);
}

} // namespace

std::uint32_t FindProcessByExeName(const char* path)
{
    const char* name = ExeNameOf(path);
    std::uint32_t found = 0;
    platform::ForEachProcess([&](const platform::ProcessEntry& entry) {
        if (std::strcmp(entry.exeName, name) != 0) return true;
        found = entry.id;
        return false;
    });
    return found;
}

HWND FindMarkedTopWindow(const wchar_t* propertyName, std::uint32_t process)
{
    MarkedWindowSearch search{propertyName};
    platform::ForEachTopWindow([&](HWND window) {
        return (process != 0 && platform::WindowProcessId(window) != process) || TakeIfMarked(search, window);
    });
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
    std::vector<std::uint32_t> clients = FindClientsNotAsked();
    if (clients.empty()) return false;
    if (!AnsweredYes(ask)) {
        SendCancelReport();
        return true;
    }
    // One answer for every copy that runs: each is recorded, waited for, and asked through its own windows.
    for (std::uint32_t client : clients)
        if (RememberAsked(client)) AskWindowsToClose(client);
    return false;
}

bool TerminateClient(const AskYesNo& ask)
{
    std::vector<std::uint32_t> clients = FindClientsNotAsked();
    if (clients.empty()) return false;
    if (!AnsweredYes(ask)) return true;
    for (std::uint32_t client : clients)
        if (RememberAsked(client)) platform::TerminateProcessById(client, 0);
    return false;
}

bool WaitForClosingClient()
{
    std::vector<HANDLE> waitFor;
    {
        std::lock_guard<std::mutex> lock(askedMutex);
        for (const AskedClient& client : askedClients) waitFor.push_back(client.process.Get());
    }
    const std::uint32_t start = platform::TickCount();
    for (HANDLE process : waitFor) {
        std::uint32_t spent = platform::TickCount() - start;
        std::uint32_t left = spent < kClosingClientWaitMs ? kClosingClientWaitMs - spent : 0;
        if (!platform::WaitForProcess(process, left)) return false;
    }
    // Every client seen here has ended; one asked meanwhile stays for the next wait.
    std::lock_guard<std::mutex> lock(askedMutex);
    askedClients.erase(askedClients.begin(), askedClients.begin() + static_cast<std::ptrdiff_t>(waitFor.size()));
    return true;
}
