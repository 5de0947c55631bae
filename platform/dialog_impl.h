// Dialog windows made from the program's dialog templates: run modally or created modeless,
// each class handling its messages in one override.
//
//     class CQuitDlg : public CDialogImpl<CQuitDlg> {
//     public:
//         enum { IDD = 100 };   // the dialog template
//     protected:
//         LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
//     };
#pragma once

#include <windows.h>

class CDialogImplBase {
public:
    CDialogImplBase() = default;
    // A modeless window that outlives its object is detached first and then destroyed.
    virtual ~CDialogImplBase();
    CDialogImplBase(const CDialogImplBase&) = delete;
    CDialogImplBase& operator=(const CDialogImplBase&) = delete;

    HWND Handle() const { return window_; }

    // Ends a modal run with result.
    bool EndDialog(INT_PTR result);
    bool DestroyWindow();
    // See platform::CenterWindow: over reference, or the owner, or the nearest work area.
    bool CenterWindow(HWND reference = nullptr);

protected:
    // DialogBoxParamA with the template; the handler's WM_INITDIALOG sees initParam as lParam.
    INT_PTR RunModal(int templateId, HWND owner, LPARAM initParam);
    // CreateDialogParamA likewise; null when the dialog cannot be created.
    HWND CreateModeless(int templateId, HWND owner, LPARAM initParam);

    // The class's message map. A handled message's result is the dialog's answer; an unhandled
    // one goes to the system's default dialog processing.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) = 0;
    // Called after WM_NCDESTROY, when the object no longer has a window.
    virtual void OnFinalMessage(HWND) {}

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    LPARAM initParam_ = 0;
};

template <class T>
class CDialogImpl : public CDialogImplBase {
public:
    INT_PTR DoModal(HWND owner, LPARAM initParam = 0) { return RunModal(T::IDD, owner, initParam); }
    HWND Create(HWND owner, LPARAM initParam = 0) { return CreateModeless(T::IDD, owner, initParam); }
};
