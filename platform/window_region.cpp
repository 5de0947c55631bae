/*
 * Clips a window to a polygon.
 */
#include "platform/window_region.h"

#include "platform/unique_owner.h"

namespace platform {

bool SetPolygonWindowRegion(HWND window, const POINT* points, int count)
{
    UniqueRegion region(CreatePolygonRgn(points, count, WINDING));
    if (!region) return false;
    if (!SetWindowRgn(window, region.Get(), FALSE)) return false;
    // After SetWindowRgn succeeds the system owns the region, so it is released rather than
    // deleted; on either failure the owner deletes it.
    region.Release();
    return true;
}

} // namespace platform
