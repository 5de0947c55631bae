#include "wizard/fade.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Runs one fade timer alone from fadeStep 0 until it is over; the alphas it set, in order.
std::vector<int> RunFade(FadeFormula formula)
{
    std::vector<int> alphas;
    std::int32_t step = 0;
    for (bool over = false; !over && alphas.size() < 100;) {
        FadeTick tick = FadeTickAt(formula, step);
        alphas.push_back(tick.alpha);
        step = tick.nextStep;
        over = tick.over;
    }
    return alphas;
}

std::vector<int> Steps(int first, int perStep)
{
    std::vector<int> values;
    for (int i = 0; i < 18; ++i) values.push_back(first + perStep * i);
    return values;
}

TEST(Fade, EachFadeIsEighteenTicksFromFirstToLastAlpha)
{
    struct Case {
        FadeFormula formula;
        std::vector<int> alphas;
    };
    const Case cases[] = {
        {FadeFormula::MainIn, Steps(0, 15)},     // 0, 15, ... 240, 255
        {FadeFormula::MainOut, Steps(255, -15)}, // 255, 240, ... 15, 0
        {FadeFormula::FinishIn, Steps(0, 9)},    // 0, 9, ... 153
        {FadeFormula::FinishOut, Steps(153, -9)}, // 153, 144, ... 9, 0
    };
    for (const Case& c : cases) EXPECT_EQ(RunFade(c.formula), c.alphas) << static_cast<int>(c.formula);
}

TEST(Fade, StepsBeyondTheLastWrapInByteArithmetic)
{
    struct Case {
        FadeFormula formula;
        std::int32_t step;
        int alpha;
    };
    const Case cases[] = {
        {FadeFormula::MainIn, 18, 14},   // 270 mod 256
        {FadeFormula::MainOut, 18, 241}, // 255 - 14
        {FadeFormula::MainIn, 19, 29},
        {FadeFormula::FinishIn, 29, 5},    // 261 mod 256
        {FadeFormula::FinishOut, 18, 247}, // (153 - 162) mod 256
    };
    for (const Case& c : cases) {
        FadeTick tick = FadeTickAt(c.formula, c.step);
        EXPECT_EQ(tick.alpha, c.alpha) << static_cast<int>(c.formula) << " step " << c.step;
        EXPECT_TRUE(tick.over);
    }
}

struct SharedFadeTimer {
    FadeFormula formula;
    bool running = true;
    std::vector<int> alphas;
};

// Two timers of one page ticking in turn, the first one first, both from fadeStep 0 (the later
// fade's start resets the shared counter); each stops at its first tick after it passed 17.
std::int32_t TickInTurn(SharedFadeTimer& first, SharedFadeTimer& second)
{
    std::int32_t step = 0;
    for (int tick = 0; (first.running || second.running) && tick < 100; ++tick) {
        SharedFadeTimer& timer = tick % 2 == 0 ? first : second;
        if (!timer.running) continue;
        FadeTick t = FadeTickAt(timer.formula, step);
        timer.alphas.push_back(t.alpha);
        step = t.nextStep;
        timer.running = !t.over;
    }
    return step;
}

TEST(Fade, TwoFadesSharingTheCounterEndWithOneLateTick)
{
    {
        SharedFadeTimer out{FadeFormula::MainOut, true, {}}, in{FadeFormula::MainIn, true, {}};
        EXPECT_EQ(TickInTurn(out, in), 19);
        // The fade-in ticks at steps 1, 3, ... 17 and ends on time; the fade-out's last tick is late.
        EXPECT_EQ(in.alphas.size(), 9u);
        EXPECT_EQ(in.alphas.back(), 255);
        EXPECT_EQ(out.alphas.size(), 10u);
        EXPECT_EQ(out.alphas.back(), 241) << "step 18";
    }
    {
        SharedFadeTimer in{FadeFormula::MainIn, true, {}}, out{FadeFormula::MainOut, true, {}};
        EXPECT_EQ(TickInTurn(in, out), 19);
        EXPECT_EQ(out.alphas.back(), 0) << "step 17";
        EXPECT_EQ(in.alphas.back(), 14) << "step 18";
    }
}

} // namespace
