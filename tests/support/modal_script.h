// Drives a modal dialog of this thread from a timer: while DialogBoxParamA runs its loop, each
// tick runs the next step with the dialog's window, as a user acting on the dialog would.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

class ModalScript {
public:
    using Step = std::function<void(HWND dialog)>;
    // What the modal run returns when the steps did not end the dialog within about 3 s.
    static constexpr INT_PTR kGaveUp = -2;
    // Starts ticking at once; construct it just before the modal run.
    explicit ModalScript(std::vector<Step> steps, unsigned intervalMs = 30);
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // Steps run so far.
    std::size_t StepsRun() const { return next_; }

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    unsigned idleTicks_ = 0;
    unsigned intervalMs_;
    UINT_PTR timer_ = 0;
};

// The visible, enabled dialog window of the calling thread (the one a modal run is running), or null.
HWND FindThreadDialog();

// A click on a child control the way the mouse gives it: press and release, posted.
void PostClick(HWND control);
// Paints everything of window that is waiting to be painted, children included.
void PaintNow(HWND window);
