/*
 * Sets how a top-level window looks through user32: extended style bits, constant layered opacity,
 * the title, and icons loaded from the program's resources at the system's two sizes. The icons
 * come back in owners that the caller must keep while the window shows them.
 */
#include "platform/window_look.h"

#include "platform/app_module.h"

namespace platform {

void AddExtendedStyle(HWND window, DWORD bits)
{
    LONG style = GetWindowLongA(window, GWL_EXSTYLE);
    // SetWindowLongA runs only when at least one bit is missing, so a window that has them all is
    // left untouched.
    if ((static_cast<DWORD>(style) & bits) != bits)
        SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG>(static_cast<DWORD>(style) | bits));
}

bool SetLayeredAlpha(HWND window, std::uint8_t alpha)
{
    return SetLayeredWindowAttributes(window, 0, alpha, LWA_ALPHA) != FALSE;
}

bool LayeredAlpha(HWND window, std::uint8_t* alpha)
{
    BYTE value = 0;
    DWORD flags = 0;
    // A window layered by colour key alone reports no LWA_ALPHA flag and so gives false.
    if (!GetLayeredWindowAttributes(window, nullptr, &value, &flags) || !(flags & LWA_ALPHA)) return false;
    *alpha = value;
    return true;
}

bool SetWindowTitle(HWND window, const char* text) { return SetWindowTextA(window, text) != FALSE; }

namespace {

UniqueIcon LoadIconSized(int iconId, int width, int height)
{
    return UniqueIcon(static_cast<HICON>(
        LoadImageA(AppModule().Instance(), MAKEINTRESOURCEA(iconId), IMAGE_ICON, width, height, LR_DEFAULTCOLOR)));
}

} // namespace

WindowIcons SetWindowIcons(HWND window, int iconId)
{
    WindowIcons icons;
    icons.bigIcon = LoadIconSized(iconId, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    if (icons.bigIcon) SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icons.bigIcon.Get()));
    icons.smallIcon = LoadIconSized(iconId, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
    if (icons.smallIcon) SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icons.smallIcon.Get()));
    // WM_SETICON does not take the icons over, so the returned owners destroy them and must
    // outlive the window's use of them.
    return icons;
}

} // namespace platform
