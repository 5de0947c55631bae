// A picture cut out against white: composed over white once and presented with the white
// colour key. Mouse input falls through to the page unless the style has SS_NOTIFY.
#pragma once

#include "platform/static_window.h"
#include "platform/surface.h"

class CNormalImage : public CStaticWindowImpl {
public:
    HWND Create(HWND parent, const RECT& rect, const char* windowName, DWORD style, DWORD exStyle, int controlId,
                int imageId);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

private:
    void PrepareSurface();

    platform::Surface surface_;
    int imageId_ = 0;
    int width_ = 0;
    int height_ = 0;
};
