/*
 * Holds the process's instance handle and a map from thread id to that thread's message loop.
 * Every member takes the one mutex, so threads can register and look up loops at the same time.
 */
#include "platform/app_module.h"

bool CAppModule::Init(HINSTANCE instance)
{
    std::lock_guard<std::mutex> guard(lock_);
    instance_ = instance;
    return instance != nullptr;
}

void CAppModule::Term()
{
    std::lock_guard<std::mutex> guard(lock_);
    loops_.clear();
    instance_ = nullptr;
}

HINSTANCE CAppModule::Instance() const
{
    std::lock_guard<std::mutex> guard(lock_);
    // Until Init, or after Term, this falls back to the executable's own module handle.
    return instance_ ? instance_ : GetModuleHandleA(nullptr);
}

bool CAppModule::AddMessageLoop(CMessageLoop* loop)
{
    if (!loop) return false;
    std::lock_guard<std::mutex> guard(lock_);
    // emplace keeps an existing entry and reports false, so a thread must remove its loop before
    // adding another.
    return loops_.emplace(GetCurrentThreadId(), loop).second;
}

bool CAppModule::RemoveMessageLoop()
{
    std::lock_guard<std::mutex> guard(lock_);
    return loops_.erase(GetCurrentThreadId()) == 1;
}

CMessageLoop* CAppModule::GetMessageLoop(DWORD threadId) const
{
    std::lock_guard<std::mutex> guard(lock_);
    auto found = loops_.find(threadId);
    return found == loops_.end() ? nullptr : found->second;
}

CAppModule& AppModule()
{
    static CAppModule module;
    return module;
}
