// Window shapes.
#pragma once

#include <windows.h>

namespace platform {

// Clips window to the polygon (WINDING fill) without redrawing; the system owns the region after.
bool SetPolygonWindowRegion(HWND window, const POINT* points, int count);

} // namespace platform
