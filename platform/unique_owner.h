// One unique-owner template for every kind of handle the program holds; a traits type per
// kind says what "empty" is and how the handle is given back.
#pragma once

#include <windows.h>

#include <cstdio>
#include <utility>

// Holds one handle and closes it through Traits::Close when replaced or destroyed; Traits supplies
// Type, Empty() and IsEmpty(). Copies are deleted so one handle never has two owners closing it.
template <class Traits>
class UniqueOwner {
public:
    using Type = typename Traits::Type;

    UniqueOwner() = default;
    explicit UniqueOwner(Type value) : value_(value) {}
    ~UniqueOwner() { Reset(); }

    UniqueOwner(const UniqueOwner&) = delete;
    UniqueOwner& operator=(const UniqueOwner&) = delete;
    // The source is left empty, so only the destination closes the handle.
    UniqueOwner(UniqueOwner&& other) noexcept : value_(other.Release()) {}
    UniqueOwner& operator=(UniqueOwner&& other) noexcept
    {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    Type Get() const { return value_; }
    explicit operator bool() const { return !Traits::IsEmpty(value_); }

    // Gives the handle up without closing it, and the caller takes over; SetPolygonWindowRegion
    // does this once the system has taken the region.
    Type Release() { return std::exchange(value_, Traits::Empty()); }
    // The new value is stored before the old one is closed, and an empty old value never reaches
    // Close; Reset() with no argument just empties the owner.
    void Reset(Type value = Traits::Empty())
    {
        Type old = std::exchange(value_, value);
        if (!Traits::IsEmpty(old)) Traits::Close(old);
    }

private:
    Type value_ = Traits::Empty();
};

// Kernel objects: CreateFile reports failure as INVALID_HANDLE_VALUE, most others as null.
struct KernelHandleTraits {
    using Type = HANDLE;
    static Type Empty() { return nullptr; }
    // Both null and INVALID_HANDLE_VALUE count as empty, so an owner built straight from a failed
    // CreateFile or CreateThread tests false and is never closed.
    static bool IsEmpty(Type h) { return h == nullptr || h == INVALID_HANDLE_VALUE; }
    static void Close(Type h) { CloseHandle(h); }
};

struct FindHandleTraits {
    using Type = HANDLE;
    // The empty value is INVALID_HANDLE_VALUE, the value FindFirstFile fails with, so a
    // default-built find owner holds that rather than null.
    static Type Empty() { return INVALID_HANDLE_VALUE; }
    static bool IsEmpty(Type h) { return h == nullptr || h == INVALID_HANDLE_VALUE; }
    static void Close(Type h) { FindClose(h); }
};

struct RegistryKeyTraits {
    using Type = HKEY;
    static Type Empty() { return nullptr; }
    static bool IsEmpty(Type h) { return h == nullptr; }
    static void Close(Type h) { RegCloseKey(h); }
};

struct ModuleTraits {
    using Type = HMODULE;
    static Type Empty() { return nullptr; }
    static bool IsEmpty(Type h) { return h == nullptr; }
    static void Close(Type h) { FreeLibrary(h); }
};

struct IconTraits {
    using Type = HICON;
    static Type Empty() { return nullptr; }
    static bool IsEmpty(Type h) { return h == nullptr; }
    static void Close(Type h) { DestroyIcon(h); }
};

// One traits type serves every GDI object kind given back through DeleteObject: bitmaps, fonts,
// regions and brushes.
template <class GdiHandle>
struct GdiObjectTraits {
    using Type = GdiHandle;
    static Type Empty() { return nullptr; }
    static bool IsEmpty(Type h) { return h == nullptr; }
    static void Close(Type h) { DeleteObject(h); }
};

// Memory DCs are given back with DeleteDC, not DeleteObject, so they need traits of their own.
struct MemoryDcTraits {
    using Type = HDC;
    static Type Empty() { return nullptr; }
    static bool IsEmpty(Type h) { return h == nullptr; }
    static void Close(Type h) { DeleteDC(h); }
};

struct GlobalMemoryTraits {
    using Type = HGLOBAL;
    static Type Empty() { return nullptr; }
    static bool IsEmpty(Type h) { return h == nullptr; }
    static void Close(Type h) { GlobalFree(h); }
};

// Memory the system allocated with LocalAlloc for the caller (a converted security descriptor).
struct LocalMemoryTraits {
    using Type = HLOCAL;
    static Type Empty() { return nullptr; }
    static bool IsEmpty(Type h) { return h == nullptr; }
    static void Close(Type h) { LocalFree(h); }
};

// A C stream, for the text-mode log.
struct FileStreamTraits {
    using Type = std::FILE*;
    static Type Empty() { return nullptr; }
    static bool IsEmpty(Type f) { return f == nullptr; }
    static void Close(Type f) { std::fclose(f); }
};

using UniqueHandle = UniqueOwner<KernelHandleTraits>;
using UniqueFindHandle = UniqueOwner<FindHandleTraits>;
using UniqueRegistryKey = UniqueOwner<RegistryKeyTraits>;
using UniqueModule = UniqueOwner<ModuleTraits>;
using UniqueIcon = UniqueOwner<IconTraits>;
using UniqueBitmap = UniqueOwner<GdiObjectTraits<HBITMAP>>;
using UniqueFont = UniqueOwner<GdiObjectTraits<HFONT>>;
using UniqueRegion = UniqueOwner<GdiObjectTraits<HRGN>>;
using UniqueBrush = UniqueOwner<GdiObjectTraits<HBRUSH>>;
using UniqueMemoryDc = UniqueOwner<MemoryDcTraits>;
using UniqueGlobalMemory = UniqueOwner<GlobalMemoryTraits>;
using UniqueLocalMemory = UniqueOwner<LocalMemoryTraits>;
using UniqueFileStream = UniqueOwner<FileStreamTraits>;

// DestroyWindow works only on the thread that created the window, so an owned window must be reset
// or destroyed there.
struct WindowTraits {
    using Type = HWND;
    static Type Empty() { return nullptr; }
    static bool IsEmpty(Type h) { return h == nullptr; }
    static void Close(Type h) { DestroyWindow(h); }
};
using UniqueWindow = UniqueOwner<WindowTraits>;

// A DC borrowed from a window goes back to that window.
class WindowDc {
public:
    // GetDC may give null; Get then returns null and the destructor releases nothing.
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDc()
    {
        if (dc_) ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// BeginPaint and EndPaint around a scope; also used outside WM_PAINT, where it only validates.
class PaintScope {
public:
    // paint_ is declared before dc_, so its zero initialiser runs before BeginPaint fills it; the
    // other order would wipe the paint data.
    explicit PaintScope(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
    ~PaintScope()
    {
        if (dc_) EndPaint(window_, &paint_);
    }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

private:
    HWND window_;
    PAINTSTRUCT paint_ = {};
    HDC dc_;
};

// SelectObject that puts the previous object back when the scope ends.
class ScopedSelect {
public:
    ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~ScopedSelect()
    {
        // SelectObject gives null or HGDI_ERROR on failure, and then nothing is put back.
        if (old_ && old_ != HGDI_ERROR) SelectObject(dc_, old_);
    }
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// COM is initialised around each use and never kept across steps.
class ComInitialization {
public:
    // CoInitialize also succeeds with S_FALSE when the thread already has COM; SUCCEEDED counts
    // that, so every success is balanced by exactly one CoUninitialize.
    ComInitialization() : ok_(SUCCEEDED(CoInitialize(nullptr))) {}
    ~ComInitialization()
    {
        if (ok_) CoUninitialize();
    }
    ComInitialization(const ComInitialization&) = delete;
    ComInitialization& operator=(const ComInitialization&) = delete;
    bool Ok() const { return ok_; }

private:
    bool ok_;
};

template <class Interface>
struct ComPointerTraits {
    using Type = Interface*;
    static Type Empty() { return nullptr; }
    static bool IsEmpty(Type p) { return p == nullptr; }
    // Mind the names: the owner's Release hands the pointer over untouched, while Close calls the
    // interface's Release and drops the reference the owner held.
    static void Close(Type p) { p->Release(); }
};

template <class Interface>
using ComPtr = UniqueOwner<ComPointerTraits<Interface>>;
