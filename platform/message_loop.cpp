/*
 * Runs a user-interface thread's message loop. While the queue is empty it calls the idle
 * handlers. It then takes each message, offers it to the filters in the order they registered, and
 * translates and dispatches it when none consumes it. The loop keeps filters and handlers as
 * pointers it does not own.
 */
#include "platform/message_loop.h"

#include <algorithm>

namespace {

template <class T>
bool AddOnce(std::vector<T*>& list, T* item)
{
    // Null and duplicates are refused, so each pointer is listed at most once and RemoveOne's
    // single erase removes it entirely.
    if (!item || std::find(list.begin(), list.end(), item) != list.end()) return false;
    list.push_back(item);
    return true;
}

template <class T>
bool RemoveOne(std::vector<T*>& list, T* item)
{
    auto found = std::find(list.begin(), list.end(), item);
    if (found == list.end()) return false;
    list.erase(found);
    return true;
}

} // namespace

bool CMessageLoop::AddMessageFilter(CMessageFilter* filter) { return AddOnce(filters_, filter); }
bool CMessageLoop::RemoveMessageFilter(CMessageFilter* filter) { return RemoveOne(filters_, filter); }
bool CMessageLoop::AddIdleHandler(CIdleHandler* handler) { return AddOnce(idleHandlers_, handler); }
bool CMessageLoop::RemoveIdleHandler(CIdleHandler* handler) { return RemoveOne(idleHandlers_, handler); }

// Handlers may register or unregister others while they run, so the lists are walked by index.
bool CMessageLoop::RunIdleHandlers()
{
    bool again = false;
    for (std::size_t i = 0; i < idleHandlers_.size(); ++i)
        again = idleHandlers_[i]->OnIdle() || again;
    return again;
}

bool CMessageLoop::FilterMessage(MSG* message)
{
    for (std::size_t i = 0; i < filters_.size(); ++i)
        if (filters_[i]->PreTranslateMessage(message)) return true;
    return false;
}

int CMessageLoop::Run()
{
    MSG message = {};
    for (;;) {
        bool idle = true;
        while (idle && !PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) idle = RunIdleHandlers();

        BOOL got = GetMessageA(&message, nullptr, 0, 0);
        // -1 is an error, not a message, so it is skipped.
        if (got == -1) continue;
        // Zero means WM_QUIT, whose wParam is the exit code.
        if (!got) return static_cast<int>(message.wParam);
        if (FilterMessage(&message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
