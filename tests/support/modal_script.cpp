/*
 * Lets a test act on a modal dialog of its own thread while the dialog's loop runs. The
 * constructor points the thread-local `running` at the script and starts a thread timer; that loop
 * dispatches each tick to OnTimer. OnTimer finds the enabled dialog with FindThreadDialog, paints
 * it, and runs the next step. Once the steps are used up, it counts idle ticks and ends a dialog
 * still open after about 3 s with kGaveUp. The script must outlive the modal run, because its
 * destructor stops the timer.
 */
#include "tests/support/modal_script.h"

namespace {
// The timer callback carries no pointer, so it reaches the script through this; the latest script
// built on the thread is the one that ticks.
thread_local ModalScript* running = nullptr;

BOOL CALLBACK TakeRunningDialog(HWND window, LPARAM result)
{
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    // A modal run disables its owner, so the enabled dialog is the one running.
    if (lstrcmpA(name, "#32770") != 0 || !IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
    *reinterpret_cast<HWND*>(result) = window;
    return FALSE;
}

} // namespace

ModalScript::ModalScript(std::vector<Step> steps, unsigned intervalMs) : steps_(std::move(steps)), intervalMs_(intervalMs)
{
    running = this;
    // With no window, the timer belongs to the thread and fires from whatever loop pumps it,
    // including the loop of DialogBoxParamA.
    timer_ = SetTimer(nullptr, 0, intervalMs, &OnTimer);
}

ModalScript::~ModalScript()
{
    if (timer_) KillTimer(nullptr, timer_);
    running = nullptr;
}

void CALLBACK ModalScript::OnTimer(HWND, UINT, UINT_PTR, DWORD)
{
    ModalScript* self = running;
    if (!self) return;
    HWND dialog = FindThreadDialog();
    // A tick with no dialog up yet runs nothing and does not count as idle.
    if (!dialog) return;
    if (self->next_ >= self->steps_.size()) {
        // A dialog the steps should have ended must not hang the test program.
        if (++self->idleTicks_ * self->intervalMs_ > 3000) EndDialog(dialog, kGaveUp);
        return;
    }
    // The dialog is painted first, so a step finds it fully drawn.
    PaintNow(dialog);
    self->steps_[self->next_++](dialog);
}

HWND FindThreadDialog()
{
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), TakeRunningDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

void PostClick(HWND control)
{
    PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    PostMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}

void PaintNow(HWND window) { RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); }
