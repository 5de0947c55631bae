// The installation percentage in large digits over the page background; the percent sign
// beside it belongs to the page. Each value replaces the whole look and is shown at once.
#pragma once

#include "platform/image.h"
#include "platform/static_window.h"
#include "platform/surface.h"

class CPercentStatic : public CStaticWindowImpl {
public:
    // Child-window id 0; the control prepares itself while it is being created.
    HWND Create(HWND parent, const RECT& rect, const char* windowName, DWORD style, DWORD exStyle);

    // Draws value in decimal (at most 7 characters): one digit from x 40, two from x 20,
    // three or more from x 0, over a fresh copy of the background.
    void SetPercent(int value);
    // The digits last drawn; empty before the first SetPercent.
    const char* Shown() const { return digits_; }

    // The x position of value's text.
    static int DigitsX(int value);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

private:
    void Prepare();

    RECT position_ = {};
    platform::Surface surface_; // holds the digit font
    CImage background_;
    int width_ = 0;
    int height_ = 0;
    char digits_[8] = {};
};
