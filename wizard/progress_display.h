// The progress page's display, paced by its 30 ms timer rather than by the install: the bar moves
// at a fixed speed, waits at 94 % until the install is done, then runs to its end. The
// arithmetic is IEEE double in a fixed order; its rounding is part of what the user sees.
#pragma once

#include <cstdint>
#include <optional>

struct ProgressDisplay {
    double progressValue = 0.0;    // +1.6 per tick
    std::int32_t progressTicks = 0; // progressValue * 100 / 160, truncated: "d"
    std::int32_t runnerFrame = 1;   // 0, 1 or 2
    std::int32_t runnerX = 31;      // x of the runner and end of the fill, in page pixels
};

// Bar geometry in page pixels; every row from y 341 to 353.
inline constexpr std::int32_t kBarTop = 341;
inline constexpr std::int32_t kBarHeight = 13;
inline constexpr std::int32_t kFillLeft = 31;
inline constexpr std::int32_t kFullFillWidth = 490; // x 31 to 520
inline constexpr std::int32_t kRunnerWidth = 20;

// What one paint of the bar draws: the fill stretched over (kFillLeft, kBarTop, fillWidth,
// kBarHeight), then, unless the bar is full, runner frame runnerFrame at (runnerX, kBarTop).
struct BarPaint {
    std::int32_t fillWidth;
    bool runnerShown;
    std::int32_t runnerX;
    std::int32_t runnerFrame;
};

struct ProgressTick {
    ProgressDisplay display;
    std::optional<std::int32_t> percent; // the value to show, if the tick shows one
    // The bar is complete: show its right end and 100 %, stop the progress timer and fade out.
    bool complete;
    BarPaint paint; // of display
};

// One tick of the progress timer; installDone is the worker's flag as read on this tick.
ProgressTick StepProgress(const ProgressDisplay& current, bool installDone);
BarPaint PaintBar(const ProgressDisplay& display);
