// The message loop of a user-interface thread, with the filters and idle handlers that
// windows register with it.
#pragma once

#include <windows.h>

#include <vector>

// Sees every message before it is translated and dispatched; true consumes it.
class CMessageFilter {
public:
    virtual bool PreTranslateMessage(MSG* message) = 0;

protected:
    ~CMessageFilter() = default;
};

// Called while the thread's queue is empty; true asks to be called again before the loop waits.
class CIdleHandler {
public:
    virtual bool OnIdle() = 0;

protected:
    ~CIdleHandler() = default;
};

class CMessageLoop {
public:
    // false when the filter or handler is missing or already registered.
    bool AddMessageFilter(CMessageFilter* filter);
    bool RemoveMessageFilter(CMessageFilter* filter);
    bool AddIdleHandler(CIdleHandler* handler);
    bool RemoveIdleHandler(CIdleHandler* handler);

    // Runs until WM_QUIT and returns its wParam.
    int Run();

private:
    bool RunIdleHandlers();
    bool FilterMessage(MSG* message);

    std::vector<CMessageFilter*> filters_;
    std::vector<CIdleHandler*> idleHandlers_;
};
