/*
 * Connects system dialog procedures to CDialogImplBase objects. RunModal and CreateModeless pass
 * the object as the creation parameter. DialogProc stores it in DWLP_USER at WM_INITDIALOG,
 * fetches it for later messages and forwards each message to HandleMessage. It then turns the
 * handler's result into the answer the dialog manager expects. At WM_NCDESTROY the link is cut
 * before OnFinalMessage, so later messages no longer reach the object.
 */
#include "platform/dialog_impl.h"

#include "platform/app_module.h"
#include "platform/window_placement.h"

namespace {

// Messages whose answer a dialog procedure returns itself instead of through DWLP_MSGRESULT.
bool AnswersDirectly(UINT message)
{
    // For these messages the procedure's return value is the answer itself, not a handled flag.
    switch (message) {
    case WM_INITDIALOG:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return true;
    default:
        return false;
    }
}

} // namespace

CDialogImplBase::~CDialogImplBase()
{
    if (!window_) return;
    HWND window = window_;
    // The window is detached before it is destroyed. Messages sent while it is destroyed then find
    // no object, so no virtual handler runs on an object already being torn down.
    SetWindowLongPtrA(window, DWLP_USER, 0);
    window_ = nullptr;
    ::DestroyWindow(window);
}

bool CDialogImplBase::EndDialog(INT_PTR result) { return ::EndDialog(window_, result) != FALSE; }
bool CDialogImplBase::DestroyWindow() { return window_ && ::DestroyWindow(window_) != FALSE; }
bool CDialogImplBase::CenterWindow(HWND reference) { return platform::CenterWindow(window_, reference); }

// The object travels in the creation parameter and takes its window at WM_INITDIALOG, where
// the caller's own parameter is put back in its place.
INT_PTR CDialogImplBase::RunModal(int templateId, HWND owner, LPARAM initParam)
{
    // Only one window per object: while one exists this returns -1, the same value a failed
    // DialogBoxParamA gives.
    if (window_) return -1;
    initParam_ = initParam;
    return DialogBoxParamA(AppModule().Instance(), MAKEINTRESOURCEA(templateId), owner, &DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

HWND CDialogImplBase::CreateModeless(int templateId, HWND owner, LPARAM initParam)
{
    if (window_) return nullptr;
    initParam_ = initParam;
    return CreateDialogParamA(AppModule().Instance(), MAKEINTRESOURCEA(templateId), owner, &DialogProc,
                              reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CDialogImplBase::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CDialogImplBase* self = nullptr;
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<CDialogImplBase*>(lParam);
        if (!self) return FALSE;
        self->window_ = window;
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        // The handler sees the caller's initParam here, not the object pointer that carried it.
        lParam = self->initParam_;
    } else {
        self = reinterpret_cast<CDialogImplBase*>(GetWindowLongPtrA(window, DWLP_USER));
    }
    // Messages that come before WM_INITDIALOG, or after the object is detached, find no object and
    // get the default processing.
    if (!self) return FALSE;

    bool handled = true;
    LRESULT result = self->HandleMessage(message, wParam, lParam, handled);
    // Nothing after OnFinalMessage touches self, so that override may free the object.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, DWLP_USER, 0);
        self->window_ = nullptr;
        self->OnFinalMessage(window);
    }
    // For an unhandled WM_INITDIALOG, TRUE lets the system set the default focus.
    if (!handled) return message == WM_INITDIALOG ? TRUE : FALSE;
    if (AnswersDirectly(message)) return static_cast<INT_PTR>(result);
    // Other handled messages put their result in DWLP_MSGRESULT and return TRUE to mark them
    // processed.
    SetWindowLongPtrA(window, DWLP_MSGRESULT, result);
    return TRUE;
}
