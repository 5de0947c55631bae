// The licence-agreement link: the underlined blue text 许可协议, reporting a click like the
// image buttons do. It looks the same in every state.
#pragma once

#include "platform/static_window.h"
#include "platform/surface.h"

class CTextButton : public CStaticWindowImpl {
public:
    // creationParameter is passed to the window creation and otherwise unused.
    HWND Create(HWND parent, const RECT& rect, const char* windowName, DWORD style, DWORD exStyle, int controlId,
                void* creationParameter);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

private:
    void PrepareSurface();
    void Present() const;

    platform::Surface surface_;
    int controlId_ = 0;
    int width_ = 0;
    int height_ = 0;
};
