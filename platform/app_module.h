// The program's module object: its instance handle and the message loop of each
// user-interface thread.
#pragma once

#include <windows.h>

#include <map>
#include <mutex>

class CMessageLoop;

class CAppModule {
public:
    bool Init(HINSTANCE instance);
    void Term();
    // The instance given to Init, or the running program's when Init has not been called.
    HINSTANCE Instance() const;

    // Registers loop as the calling thread's; false when it is missing or the thread has one.
    bool AddMessageLoop(CMessageLoop* loop);
    // Unregisters the calling thread's loop; false when it had none.
    bool RemoveMessageLoop();
    // The loop registered by thread threadId, or null.
    CMessageLoop* GetMessageLoop(DWORD threadId = GetCurrentThreadId()) const;

private:
    mutable std::mutex lock_;
    HINSTANCE instance_ = nullptr;
    std::map<DWORD, CMessageLoop*> loops_;
};

// The one module object of the process.
CAppModule& AppModule();
