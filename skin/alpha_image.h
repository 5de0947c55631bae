// A partly transparent picture shown over the page background: the piece of image 201 under
// the control, with the picture blended on top, presented opaquely. Mouse input falls through
// to the page unless the style has SS_NOTIFY.
#pragma once

#include "platform/image.h"
#include "platform/static_window.h"
#include "platform/surface.h"

class CAlphaImage : public CStaticWindowImpl {
public:
    HWND Create(HWND parent, const RECT& rect, const char* windowName, DWORD style, DWORD exStyle, int controlId,
                int imageId);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

private:
    void Compose();

    CImage image_;
    CImage background_;
    platform::Surface surface_;
    int imageId_ = 0;
    int width_ = 0;
    int height_ = 0;
};
