// The user-interface update helper of a window: it knows the windows whose child controls
// it keeps up to date. The program's pages only register themselves.
#pragma once

#include <windows.h>

#include <vector>

template <class T>
class CUpdateUI {
public:
    // Adds a window whose children belong to this helper; false for a null window.
    bool UIAddChildWindowContainer(HWND container)
    {
        if (!container) return false;
        containers_.push_back(container);
        return true;
    }

private:
    std::vector<HWND> containers_;
};
