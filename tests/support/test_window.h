// A real top-level window for the skin tests and the gallery to put controls on, read back
// pixel by pixel, and the message pumping that lets the controls draw.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class CImage;

// A colour no skin picture uses, so that whatever shows it is the host itself.
inline constexpr COLORREF kHostColour = RGB(255, 0, 255);

// What a window shows, read from its device context.
struct Capture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB, top row first

    COLORREF At(int x, int y) const;
    // Writes the capture as a 24-bit BMP file.
    bool SaveBmp(const std::string& path) const;
};
Capture CaptureWindow(HWND window);
Capture CaptureWindowArea(HWND window, const RECT& area);
// What the screen shows in rect (screen coordinates), all windows together.
Capture CaptureScreen(const RECT& rect);

std::string ColourText(COLORREF colour);
// True when every channel differs by at most tolerance.
bool NearColour(COLORREF a, COLORREF b, int tolerance);
// The colour of one pixel of a 32-bit image (its blue, green and red bytes, as stored).
COLORREF PixelOf(const CImage& image, int x, int y);

// Handles every message waiting in this thread's queue, then paints what is invalid.
void PumpMessages();
// Pumps until done() or about timeoutMs have passed; returns done().
template <class Done>
bool PumpUntil(Done done, unsigned timeoutMs = 3000)
{
    for (unsigned waited = 0; !done() && waited < timeoutMs; waited += 10) {
        PumpMessages();
        Sleep(10);
    }
    PumpMessages();
    return done();
}

class TestHost {
public:
    // A visible popup at (x, y) of the screen, painted in colour; with pageBackground it
    // paints skin image 201 at (0,0) instead, as the wizard's pages do.
    TestHost(int x, int y, int width, int height, bool pageBackground = false, COLORREF colour = kHostColour);
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    HWND Handle() const { return window_; }
    // Also fill this rectangle with colour after the background, as a page draws on top of it.
    void PaintOver(const RECT& rect, COLORREF colour);
    // Also write text at (x, y) in the system's GUI font, dark grey on the background.
    void Label(int x, int y, const std::string& text);

    // The lParam of every click notification received (WM_LBUTTONUP with wParam 0).
    std::vector<LPARAM> clicks;
    // The lParam of every other WM_LBUTTONUP received.
    std::vector<LPARAM> otherReleases;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Erase(HDC dc);

    HWND window_ = nullptr;
    bool pageBackground_;
    COLORREF colour_;
    std::vector<std::pair<RECT, COLORREF>> overPaint_;
    std::vector<std::pair<POINT, std::string>> labels_;
};
