// Child windows of the skin controls: each control class gets a window class of its own,
// registered as a superclass of the system "STATIC" class, so that whatever the control
// does not handle gets the static control's behaviour (hit-testing by SS_NOTIFY above all).
#pragma once

#include <windows.h>

class CStaticWindowImpl {
public:
    CStaticWindowImpl() = default;
    // A window that outlives its object is detached first and then destroyed.
    virtual ~CStaticWindowImpl();
    CStaticWindowImpl(const CStaticWindowImpl&) = delete;
    CStaticWindowImpl& operator=(const CStaticWindowImpl&) = delete;

    HWND Handle() const { return window_; }

protected:
    // Registers className once and creates the child at rect (parent client coordinates) with
    // the child-window id and the creation parameter; style 0 stands for
    // WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN. Null when it fails.
    HWND CreateChild(const char* className, HWND parent, const RECT& rect, const char* windowName, DWORD style,
                     DWORD exStyle, int id, void* creationParameter);

    // The control's message map; handled = false passes the message to the static control.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) = 0;
    // Called after WM_NCDESTROY, when the object no longer has a window.
    virtual void OnFinalMessage(HWND) {}

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
};
