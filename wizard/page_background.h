// The background painters of the three main pages: image 201 and each page's additions, drawn
// once into a cache on the first WM_ERASEBKGND and copied from it on every erase after.
#pragma once

#include "platform/surface.h"

#include <windows.h>

enum class BackgroundAdditions { None, FolderBox, ProgressTrack };

class PageBackground {
public:
    explicit PageBackground(BackgroundAdditions additions) : additions_(additions) {}

    // WM_ERASEBKGND only: builds the cache if needed, copies it onto the erase DC and answers 1.
    bool HandleBackground(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    bool CacheBuilt() const { return cacheBuilt; }

protected:
    // The cache's memory DC and the bitmap selected into it (cacheDC, cacheBitmap); freed with
    // the page object.
    platform::Surface cache;
    int cacheWidth = 0;
    int cacheHeight = 0;
    bool cacheBuilt = false;

private:
    void BuildCache(HDC eraseDc);

    BackgroundAdditions additions_;
};

// The welcome page: image 201 alone.
template <class T>
class CFirstBkgnd : public PageBackground {
public:
    CFirstBkgnd() : PageBackground(BackgroundAdditions::None) {}
};

// The custom-install page: the frame of the folder box (image 210) and its caption "安装到:".
template <class T>
class CSecondBkgnd : public PageBackground {
public:
    CSecondBkgnd() : PageBackground(BackgroundAdditions::FolderBox) {}
};

// The progress page: the track (213), the bar's left end (218), "%" and the status line.
template <class T>
class CThirdBkgnd : public PageBackground {
public:
    CThirdBkgnd() : PageBackground(BackgroundAdditions::ProgressTrack) {}
};
