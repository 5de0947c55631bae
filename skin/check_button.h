// An image check box with a text label; every release over it toggles it and reports a click
// like the image buttons do.
#pragma once

#include "platform/static_window.h"
#include "platform/surface.h"

class CCheckButton : public CStaticWindowImpl {
public:
    // label is ANSI text drawn right of the box; the box starts checked.
    HWND Create(HWND parent, const RECT& rect, const char* windowName, DWORD style, DWORD exStyle, int controlId,
                const char* label);

    // 1 = checked, 0 = clear; the owner reads it when it needs the box's value.
    int state = 1;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

private:
    void PrepareSurfaces(const char* label);
    void Present() const;

    platform::Surface surfaces_[2]; // clear, checked
    int controlId_ = 0;
    int width_ = 0;
    int height_ = 0;
};
