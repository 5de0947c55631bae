/*
 * Gives each control class a superclass of the system STATIC class and ties each window to its
 * CStaticWindowImpl object. CreateChild registers the class and names the object in a thread-local
 * slot. WindowProc takes the object at WM_NCCREATE and stores it in the window's user data. From
 * then on it routes messages to HandleMessage, passing any it leaves unhandled to the static
 * procedure.
 */
#include "platform/static_window.h"

#include "platform/app_module.h"

#include <mutex>

namespace {

// The system static control's class, read once: its procedure handles what a control does
// not, and a superclass keeps its styles and extra window bytes, which that procedure uses.
const WNDCLASSEXA* StaticClass()
{
    static WNDCLASSEXA info = [] {
        WNDCLASSEXA read = {};
        read.cbSize = sizeof read;
        if (!GetClassInfoExA(nullptr, "STATIC", &read)) read.lpfnWndProc = nullptr;
        return read;
    }();
    // A failed lookup is cached too, so every later call returns null without asking again.
    return info.lpfnWndProc ? &info : nullptr;
}

bool RegisterStaticSuperclass(const char* className, HINSTANCE instance, WNDPROC proc)
{
    static std::mutex lock;
    // The lock makes the check and the registration one step for threads that create controls at
    // the same time.
    std::lock_guard<std::mutex> guard(lock);
    WNDCLASSEXA existing = {};
    existing.cbSize = sizeof existing;
    // A class already registered under this name for the module succeeds only when it uses the
    // same procedure.
    if (GetClassInfoExA(instance, className, &existing)) return existing.lpfnWndProc == proc;
    const WNDCLASSEXA* system = StaticClass();
    if (!system) return false;
    WNDCLASSEXA info = *system;
    // Without CS_GLOBALCLASS the class belongs to this instance only, while the system class's
    // other styles and extra bytes carry over.
    info.style &= ~CS_GLOBALCLASS;
    info.lpfnWndProc = proc;
    info.hInstance = instance;
    info.lpszClassName = className;
    return RegisterClassExA(&info) != 0;
}

// The object whose window this thread is creating; it takes its window at WM_NCCREATE.
thread_local CStaticWindowImpl* creating = nullptr;

} // namespace

CStaticWindowImpl::~CStaticWindowImpl()
{
    if (!window_) return;
    HWND window = window_;
    // User data is cleared before DestroyWindow, so the destroy messages go straight to the static
    // procedure and OnFinalMessage is not called on an object being destroyed.
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    window_ = nullptr;
    DestroyWindow(window);
}

HWND CStaticWindowImpl::CreateChild(const char* className, HWND parent, const RECT& rect, const char* windowName,
                                    DWORD style, DWORD exStyle, int id, void* creationParameter)
{
    if (window_) return nullptr;
    HINSTANCE instance = AppModule().Instance();
    if (!RegisterStaticSuperclass(className, instance, &WindowProc)) return nullptr;
    if (style == 0) style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    creating = this;
    HWND window = CreateWindowExA(exStyle, className, windowName, style, rect.left, rect.top,
                                  rect.right - rect.left, rect.bottom - rect.top, parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, creationParameter);
    creating = nullptr;
    return window;
}

LRESULT CALLBACK CStaticWindowImpl::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CStaticWindowImpl* self = nullptr;
    if (message == WM_NCCREATE && creating) {
        self = creating;
        // Clearing the slot here means a window created later on this thread, for one from inside
        // a handler, does not take this object.
        creating = nullptr;
        self->window_ = window;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<CStaticWindowImpl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    }
    WNDPROC staticProc = StaticClass()->lpfnWndProc;
    if (!self) return CallWindowProcA(staticProc, window, message, wParam, lParam);

    bool handled = true;
    LRESULT result = self->HandleMessage(message, wParam, lParam, handled);
    if (!handled) result = CallWindowProcA(staticProc, window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
        // OnFinalMessage comes last, and nothing after it touches self.
        self->OnFinalMessage(window);
    }
    return result;
}
