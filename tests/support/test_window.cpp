/*
 * Real windows and pixel readback for the skin tests. CaptureWindowArea copies a device context
 * into a top-down 32-bit DIB and keeps the pixels as 0x00RRGGBB; CaptureWindow and CaptureScreen
 * are fixed-area forms of it, and At and SaveBmp read the result back. TestHost registers one
 * window class and passes itself at creation, and its window procedure routes erasing and
 * left-button releases to it. The window paints its background, then the over-paints, then the
 * labels, and records releases in clicks or otherReleases. PumpMessages dispatches this thread's
 * queue, which the hosted controls need in order to draw and click.
 */
#include "tests/support/test_window.h"

#include "platform/image.h"
#include "skin/skin_image.h"

#include <cstdio>

COLORREF Capture::At(int x, int y) const
{
    // Points outside the capture give CLR_INVALID, not a colour.
    if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
    // Row-major, with width pixels in each row.
    std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
    // A COLORREF keeps red in its low byte, the reverse of 0x00RRGGBB, so the channels are rebuilt
    // with RGB.
    return RGB((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
}

bool Capture::SaveBmp(const std::string& path) const
{
    // BMP rows are padded to whole 4-byte words: a width of 5 needs 15 bytes, rounded up to 16.
    int rowBytes = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    // The "BM" signature, read as a little-endian WORD.
    file.bfType = 0x4d42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + rowBytes * height;
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height; // bottom-up
    info.biPlanes = 1;
    info.biBitCount = 24;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&info, sizeof info, 1, out);
    std::vector<unsigned char> row(rowBytes, 0);
    // A positive biHeight means bottom-up, so the last row is written first.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            // BMP stores each pixel as blue, green, red.
            row[x * 3] = p & 0xff;
            row[x * 3 + 1] = (p >> 8) & 0xff;
            row[x * 3 + 2] = (p >> 16) & 0xff;
        }
        std::fwrite(row.data(), 1, row.size(), out);
    }
    return std::fclose(out) == 0;
}

// GetDC(nullptr) is the screen's DC, so the area is in screen coordinates.
Capture CaptureScreen(const RECT& rect) { return CaptureWindowArea(nullptr, rect); }

Capture CaptureWindowArea(HWND window, const RECT& area)
{
    Capture capture;
    capture.width = area.right - area.left;
    capture.height = area.bottom - area.top;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = capture.width;
    // A negative height makes the DIB top-down, so its rows come in the order pixels keeps them.
    info.bmiHeader.biHeight = -capture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // GetDC(window) gives the client area's DC, so area is in client coordinates.
    HDC source = GetDC(window);
    BitBlt(memory, 0, 0, capture.width, capture.height, source, area.left, area.top, SRCCOPY);
    ReleaseDC(window, source);
    // GdiFlush makes GDI finish the BitBlt before the bits are read.
    GdiFlush();
    const auto* words = static_cast<const std::uint32_t*>(bits);
    capture.pixels.assign(words, words + static_cast<std::size_t>(capture.width) * capture.height);
    // The top byte of each word is not a colour and is cleared, so pixels can be compared as
    // 0x00RRGGBB.
    for (auto& p : capture.pixels) p &= 0xffffff;
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return capture;
}

Capture CaptureWindow(HWND window)
{
    RECT client = {};
    GetClientRect(window, &client);
    return CaptureWindowArea(window, client);
}

std::string ColourText(COLORREF colour)
{
    char text[32];
    std::snprintf(text, sizeof text, "(%d,%d,%d)", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

bool NearColour(COLORREF a, COLORREF b, int tolerance)
{
    // Each channel is checked on its own: (10,20,30) and (12,18,30) with tolerance 2 are near, but
    // with tolerance 1 they are not.
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

COLORREF PixelOf(const CImage& image, int x, int y)
{
    // Row y starts y pitches into the bits, and each pixel is 4 bytes stored blue, green, red.
    const std::uint8_t* p = image.GetBits() + y * image.GetPitch() + 4 * x;
    return RGB(p[2], p[1], p[0]);
}

void PumpMessages()
{
    MSG message;
    // With no window filter, every message of this thread is taken, including WM_PAINT for invalid
    // windows.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

namespace {
constexpr char kHostClass[] = "movani.TestHost";
}

TestHost::TestHost(int x, int y, int width, int height, bool pageBackground, COLORREF colour)
    : pageBackground_(pageBackground), colour_(colour)
{
    WNDCLASSEXA info = {};
    info.cbSize = sizeof info;
    // The class is registered only by the first host in the process; later hosts reuse it.
    if (!GetClassInfoExA(GetModuleHandleA(nullptr), kHostClass, &info)) {
        info.lpfnWndProc = &WindowProc;
        info.hInstance = GetModuleHandleA(nullptr);
        info.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        info.lpszClassName = kHostClass;
        RegisterClassExA(&info);
    }
    // this travels as the creation parameter, and WindowProc stores it at WM_NCCREATE.
    window_ = CreateWindowExA(0, kHostClass, "host", WS_POPUP, x, y, width, height, nullptr, nullptr,
                              GetModuleHandleA(nullptr), this);
    // Shown without activation, so the host does not take focus.
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    // UpdateWindow paints at once, so a capture right after construction sees the background.
    UpdateWindow(window_);
}

TestHost::~TestHost()
{
    if (window_) DestroyWindow(window_);
    // Handles the messages that destroying the window leaves queued.
    PumpMessages();
}

void TestHost::PaintOver(const RECT& rect, COLORREF colour)
{
    overPaint_.push_back({rect, colour});
    // The whole window is invalidated with erasing, because Erase redraws all layers each time.
    InvalidateRect(window_, nullptr, TRUE);
}

void TestHost::Label(int x, int y, const std::string& text)
{
    labels_.push_back({{x, y}, text});
    InvalidateRect(window_, nullptr, TRUE);
}

void TestHost::Erase(HDC dc)
{
    RECT client;
    GetClientRect(window_, &client);
    if (pageBackground_) {
        CImage background;
        // The picture is loaded on each erase and drawn at its own size from the top left.
        LoadPngResource(&background, kPageBackgroundImageId);
        background.Draw(dc, 0, 0, background.GetWidth(), background.GetHeight(), 0, 0, background.GetWidth(),
                        background.GetHeight());
    } else {
        HBRUSH brush = CreateSolidBrush(colour_);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
    }
    // Over-paints are drawn in the order added, so a later one covers an earlier one.
    for (const auto& [rect, colour] : overPaint_) {
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
    }
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(80, 80, 80));
    for (const auto& [at, text] : labels_) TextOutA(dc, at.x, at.y, text.c_str(), static_cast<int>(text.size()));
    SelectObject(dc, old);
}

LRESULT CALLBACK TestHost::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_NCCREATE is the first message with the creation parameters; messages before it find no
    // host and go straight to DefWindowProcA.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TestHost*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self) {
        switch (message) {
        case WM_ERASEBKGND:
            self->Erase(reinterpret_cast<HDC>(wParam));
            // Nonzero tells Windows the background is erased.
            return 1;
        case WM_LBUTTONUP:
            (wParam == 0 ? self->clicks : self->otherReleases).push_back(lParam);
            return 0;
        case WM_NCDESTROY:
            // Cleared so that later messages do not reach the host, and the destructor does not
            // destroy the window a second time.
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            self->window_ = nullptr;
            break;
        default:
            break;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
