// The alpha fades of the pages. A fade tick sets the alpha of the current step, then the step
// advances; after 18 ticks (steps 0 to 17) the fade is over. All fades of one page share its
// fadeStep, so a tick may come late, at step 18 or beyond, and sets that step's alpha.
#pragma once

#include <cstdint>

enum class FadeFormula : std::uint8_t {
    MainIn,    // 0, 15, 30, ... 255
    MainOut,   // 255, 240, ... 0
    FinishIn,  // 0, 9, ... 153
    FinishOut, // 153, 144, ... 0
};

inline constexpr std::int32_t kLastFadeStep = 17;

struct FadeTick {
    std::uint8_t alpha;    // to set on this tick
    std::int32_t nextStep; // fadeStep after the tick
    bool over;             // the timer's end action runs now
};

// Alpha of a step, in byte arithmetic (every product taken mod 256).
std::uint8_t FadeAlpha(FadeFormula formula, std::int32_t fadeStep);
// One tick of a fade timer at the page's current fadeStep.
FadeTick FadeTickAt(FadeFormula formula, std::int32_t fadeStep);
