// An image button drawn from a strip of two frames side by side: frame 0 is the normal look,
// frame 1 the look under the mouse. A click is reported only by posting WM_LBUTTONUP to the
// parent with wParam 0 and lParam the control id.
#pragma once

#include "platform/static_window.h"
#include "platform/surface.h"

class CPngButton : public CStaticWindowImpl {
public:
    // rect is in the parent's client coordinates; every frame of image imageId is as wide as
    // the control. Returns the new window, visible at once when style says so.
    HWND Create(HWND parent, const RECT& rect, const char* windowName, DWORD style, DWORD exStyle, int controlId,
                int imageId);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

private:
    void PrepareSurfaces();
    void Present() const;

    platform::Surface surfaces_[2]; // normal, hot
    TRACKMOUSEEVENT tracking_ = {};
    int imageId_ = 0;
    int controlId_ = 0;
    int state_ = 0; // the surface shown
    int width_ = 0;
    int height_ = 0;
};
