/*
 * Checks that a screen position packs into an lParam with left in bits 16 to 31 and top in bits 0
 * to 15, each as a signed 16-bit value, and that unpacking gives the position back.
 */
#include "wizard/show_at_position.h"

#include <gtest/gtest.h>

namespace {

TEST(ShowAtPosition, LeftInTheHighHalfTopInTheLowHalfEachSigned16Bit)
{
    struct Case {
        ScreenPosition position;
        std::intptr_t lParam;
    };
    // A negative value is stored as its 16-bit two's complement: -100 is 0xFF9C and -50 is 0xFFCE,
    // giving 0xFF9CFFCE; 1920 and 1080 give 0x0780 and 0x0438.
    const Case cases[] = {
        {{1, 2}, 0x00010002},
        {{0, 0}, 0},
        {{-100, -50}, static_cast<std::intptr_t>(0xFF9CFFCEu)},
        {{-1, 0}, static_cast<std::intptr_t>(0xFFFF0000u)},
        {{0, -1}, 0x0000FFFF},
        {{32767, -32768}, 0x7FFF8000},
        {{1920, 1080}, 0x07800438},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.left << ", " << c.position.top);
        EXPECT_EQ(PackShowPosition(c.position), c.lParam);
        ScreenPosition back = UnpackShowPosition(c.lParam);
        EXPECT_EQ(back.left, c.position.left);
        EXPECT_EQ(back.top, c.position.top);
    }
}

TEST(ShowAtPosition, OnlyTheLow32BitsCarryThePosition)
{
    // A sign-extended 64-bit lParam reads the same as the zero-extended one.
    ScreenPosition position = UnpackShowPosition(static_cast<std::intptr_t>(0xFFFFFFFFFF9CFFCEull));
    EXPECT_EQ(position.left, -100);
    EXPECT_EQ(position.top, -50);
    // Beyond 16 bits a coordinate keeps its low 16 bits.
    ScreenPosition wrapped = UnpackShowPosition(PackShowPosition({32768 + 5, -32769}));
    EXPECT_EQ(wrapped.left, -32763);
    EXPECT_EQ(wrapped.top, 32767);
}

} // namespace
