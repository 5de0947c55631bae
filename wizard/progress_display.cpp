/*
 * Advances the progress page's display by one timer tick from the previous state and the install
 * flag, and turns a state into the bar's paint.
 */
#include "wizard/progress_display.h"

namespace {

constexpr double kAdvance = 1.6;
constexpr std::int32_t kHoldTicks = 284;     // 94 %: the display waits here for the install
constexpr std::int32_t kLastPercentTicks = 300;
constexpr std::int32_t kFullBarFrom = 500;   // beyond this the bar is drawn full, without runner
constexpr std::int32_t kCompleteBeyond = 510;

} // namespace

ProgressTick StepProgress(const ProgressDisplay& current, bool installDone)
{
    ProgressTick tick{current, std::nullopt, false, {}};
    ProgressDisplay& shown = tick.display;

    shown.progressValue = shown.progressValue + kAdvance;
    const std::int32_t d = static_cast<std::int32_t>((shown.progressValue * 100.0) / 160.0);
    shown.progressTicks = d;

    // At d 284 an unfinished install takes the advance back, so d stays at 284 and 94 % holds.
    // Because 284 is a multiple of 4, the runner keeps cycling its frames in place.
    if (d == kHoldTicks) {
        if (installDone)
            tick.percent = d / 3;
        else
            shown.progressValue = shown.progressValue - kAdvance;
    } else if (d > kLastPercentTicks) {
        tick.percent = 100;
    } else {
        tick.percent = d / 3;
    }

    const bool quarter = d % 4 == 0;
    if (quarter) shown.runnerFrame = (shown.runnerFrame + 1) % 3;
    if (quarter && shown.runnerFrame == 0) {
        shown.runnerX = static_cast<std::int32_t>(shown.progressValue + 31.0);
        // The same hold near the end: past x 510 the advance is undone until the install is done.
        if (shown.runnerX > kCompleteBeyond) {
            if (installDone)
                tick.complete = true;
            else
                shown.progressValue = shown.progressValue - kAdvance;
        }
    }
    tick.paint = PaintBar(shown);
    return tick;
}

BarPaint PaintBar(const ProgressDisplay& display)
{
    // Past x 500 the fill spans all 490 pixels and no runner is drawn.
    if (display.runnerX > kFullBarFrom) return {kFullFillWidth, false, display.runnerX, display.runnerFrame};
    return {display.runnerX - kFillLeft, true, display.runnerX, display.runnerFrame};
}
