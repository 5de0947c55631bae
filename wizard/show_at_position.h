// The show-at-position request: WM_SHOWWINDOW with wParam 50000, posted by the custom-install
// page to the welcome page so that it reappears where the custom-install page stands. The lParam
// carries the left edge in its high 16 bits and the top edge in its low 16 bits, each a signed
// 16-bit value; a coordinate outside -32768..32767 keeps only its low 16 bits.
#pragma once

#include <cstdint>

inline constexpr std::uintptr_t kShowAtPositionRequest = 50000;

struct ScreenPosition {
    std::int32_t left;
    std::int32_t top;
};

std::intptr_t PackShowPosition(ScreenPosition position);
ScreenPosition UnpackShowPosition(std::intptr_t lParam);
