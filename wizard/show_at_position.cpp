#include "wizard/show_at_position.h"

namespace {

std::uint32_t Low16(std::int32_t value) { return static_cast<std::uint32_t>(value) & 0xFFFFu; }

} // namespace

std::intptr_t PackShowPosition(ScreenPosition position)
{
    // A 32-bit value, zero-extended in a 64-bit lParam as the system's own packing does.
    return static_cast<std::intptr_t>((Low16(position.left) << 16) | Low16(position.top));
}

ScreenPosition UnpackShowPosition(std::intptr_t lParam)
{
    auto bits = static_cast<std::uintptr_t>(lParam);
    return {static_cast<std::int16_t>((bits >> 16) & 0xFFFFu), static_cast<std::int16_t>(bits & 0xFFFFu)};
}
