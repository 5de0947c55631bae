// What the two message dialogs share: a borderless 300 x 150 window with cut corners,
// centred over its owner, showing skin image 215 composed once into a surface.
#pragma once

#include "platform/surface.h"

class DialogBackground {
public:
    // Sizes, centres and shapes dialog, and composes image 215 onto the surface as stored.
    void Prepare(HWND dialog);
    // The answer to WM_ERASEBKGND: the background onto dc.
    void Erase(HDC dc) const;
    HDC Dc() const { return surface_.Dc(); }

private:
    platform::Surface surface_;
    int width_ = 0;
    int height_ = 0;
};

// Button ids of the dialogs; their clicks come as WM_LBUTTONUP with wParam 0 and one of these.
inline constexpr int kDialogButton1 = 1;
inline constexpr int kDialogButton2 = 2;

// True for a click notification of one of the dialog's own buttons. A release of the mouse
// that merely ends over the dialog (after a press elsewhere) carries a point instead.
bool IsDialogButtonClick(WPARAM wParam, LPARAM lParam);
