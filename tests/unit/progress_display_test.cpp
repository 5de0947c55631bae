/*
 * Drives a ProgressDisplay through StepProgress one tick at a time and checks the recorded states:
 * the counter progressTicks, the percent shown, the runner's position and frame, completion, and
 * the painted bar. RunTicks is the only driver. Each test replays a run in which the install
 * counts as done from a chosen tick, or never, and compares chosen ticks against worked values.
 * Runs where the flag comes late show the hold at 94 % and how the resumed runner phase shifts the
 * completion tick and the final x.
 */
#include "wizard/progress_display.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The display over ticks 1..count; the install counts as done from tick doneFrom on.
// Element 0 is the state before the first tick.
struct ProgressRun {
    // Indexed by tick number, so ticks[n] is the result of the nth step and the vector holds count
    // + 1 entries.
    std::vector<ProgressTick> ticks;
    // Stays 0 when no step reported completion; ticks start at 1, so 0 never names a real tick.
    int completedAt = 0;
};

ProgressRun RunTicks(int count, int doneFrom)
{
    ProgressRun run;
    ProgressDisplay display;
    // Element 0 has no percent and is not complete; its paint comes from the untouched display,
    // which the bar test expects to have fill width 0.
    run.ticks.push_back({display, std::nullopt, false, PaintBar(display)});
    for (int tick = 1; tick <= count; ++tick) {
        // Each step starts from the previous tick's display; without the reassignment on the next
        // line every tick would step from the same state.
        ProgressTick t = StepProgress(display, tick >= doneFrom);
        display = t.display;
        run.ticks.push_back(t);
        // Only the first completing tick is recorded, even if later ticks also report completion.
        if (t.complete && run.completedAt == 0) run.completedAt = tick;
    }
    return run;
}

// No run here reaches this tick, so the install never counts as done.
constexpr int kNever = 1 << 30;

TEST(ProgressDisplay, WithTheInstallDoneFromTheStart)
{
    // With doneFrom 1 there is no hold; the rows show d lagging the tick (tick 9 still has d 8)
    // and then catching up (tick 12 has d 12).
    ProgressRun run = RunTicks(304, 1);
    struct Row {
        int tick;
        int d;
        int percent;
        int runnerX;
    };
    const Row rows[] = {
        {1, 1, 0, 31},     {2, 2, 0, 31},     {3, 3, 1, 31},     // 1 % from the 3rd tick
        {8, 8, 2, 43},     {9, 8, 2, 43},                        // d lags...
        {11, 10, 3, 43},   {12, 12, 4, 43},                      // ...and jumps
        {16, 16, 5, 56},   {282, 282, 94, 479}, {284, 284, 94, 479}, {285, 285, 95, 479},
        {299, 299, 99, 498}, {300, 300, 100, 498}, {303, 303, 100, 498}, {304, 304, 100, 517},
    };
    for (const Row& row : rows) {
        const ProgressTick& t = run.ticks[row.tick];
        SCOPED_TRACE(row.tick);
        EXPECT_EQ(t.display.progressTicks, row.d);
        EXPECT_EQ(t.percent, row.percent);
        EXPECT_EQ(t.display.runnerX, row.runnerX);
    }
    EXPECT_EQ(run.completedAt, 304);
}

TEST(ProgressDisplay, TheRunnerMovesEveryTwelveTicksAfterTwoQuickSteps)
{
    ProgressRun run = RunTicks(304, 1);
    std::vector<int> movedAtD, positions;
    for (std::size_t i = 1; i < run.ticks.size(); ++i)
        if (run.ticks[i].display.runnerX != run.ticks[i - 1].display.runnerX) {
            movedAtD.push_back(run.ticks[i].display.progressTicks);
            positions.push_back(run.ticks[i].display.runnerX);
        }
    // After the moves at d 8 and 16 come moves every 12 from 28 to 304, which is 24 more, 26 in
    // all.
    std::vector<int> expectedD = {8, 16};
    for (int d = 28; d <= 304; d += 12) expectedD.push_back(d);
    EXPECT_EQ(movedAtD, expectedD);
    ASSERT_EQ(positions.size(), expectedD.size());
    EXPECT_EQ(std::vector<int>(positions.begin(), positions.begin() + 5), (std::vector<int>{43, 56, 75, 95, 115}));
    EXPECT_EQ(std::vector<int>(positions.end() - 3, positions.end()), (std::vector<int>{479, 498, 517}));
    // The positions rise strictly, so the runner never steps back.
    for (std::size_t i = 1; i < positions.size(); ++i) EXPECT_LT(positions[i - 1], positions[i]);
}

TEST(ProgressDisplay, HoldsAt94PercentTurningTheRunnerInPlaceUntilTheInstallIsDone)
{
    // With the flag never set, d stops at 284 from tick 284 and no percent is reported.
    ProgressRun run = RunTicks(600, kNever);
    EXPECT_EQ(run.ticks[283].percent, 94) << "the last value shown";
    for (int tick = 284; tick <= 600; ++tick) {
        const ProgressTick& t = run.ticks[tick];
        SCOPED_TRACE(tick);
        EXPECT_EQ(t.display.progressTicks, 284);
        EXPECT_EQ(t.percent, std::nullopt);
        // The frame cycles through 0, 1, 2 on every held tick.
        EXPECT_EQ(t.display.runnerFrame, (run.ticks[tick - 1].display.runnerFrame + 1) % 3);
        // Ticks 284 and 285 are not pinned; from 286 the runner stands at x 483.
        if (tick >= 286) {
            EXPECT_EQ(t.display.runnerX, 483);
        }
        EXPECT_FALSE(t.complete);
    }

    // A long wait does not wear the counter away.
    ProgressDisplay held = run.ticks.back().display;
    // A further 100000 held steps must leave progressValue and the runner exactly where they were.
    for (int i = 0; i < 100000; ++i) held = StepProgress(held, false).display;
    EXPECT_EQ(held.progressValue, run.ticks.back().display.progressValue);
    EXPECT_EQ(held.runnerX, 483);
}

// Once the flag is set the display resumes from d 284. The hold turned the runner frames on, so
// completion comes at the first runner-position tick past x 510 that the new frame phase gives.
TEST(ProgressDisplay, ResumesWhenTheInstallIsDone)
{
    struct Row {
        int doneFrom;
        int completedAt;
        int runnerX;
    };
    // A flag set at or before tick 284 completes at 304 and x 517, as with no hold; a later flag
    // shifts both, for example 285 gives tick 301 at x 511.
    const Row rows[] = {
        {1, 304, 517},   {200, 304, 517}, {284, 304, 517}, // no hold
        {285, 301, 511}, {286, 310, 523}, {287, 307, 517}, {1000, 1024, 523},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.doneFrom);
        // Ten spare ticks, so ticks[completedAt] exists even when completion comes on time.
        ProgressRun run = RunTicks(row.completedAt + 10, row.doneFrom);
        if (row.doneFrom > 284) {
            // On the tick the flag is set the display still shows d 284 and 94 %; only the next
            // tick moves on to 95.
            EXPECT_EQ(run.ticks[row.doneFrom].display.progressTicks, 284);
            EXPECT_EQ(run.ticks[row.doneFrom].percent, 94);
            EXPECT_EQ(run.ticks[row.doneFrom + 1].percent, 95);
        }
        ASSERT_EQ(run.completedAt, row.completedAt);
        const ProgressTick& done = run.ticks[row.completedAt];
        EXPECT_EQ(done.display.runnerX, row.runnerX);
        EXPECT_EQ(done.display.runnerFrame, 0);
        EXPECT_EQ(done.percent, 100);
        for (int tick = 1; tick < row.completedAt; ++tick) ASSERT_LE(run.ticks[tick].display.runnerX, 510) << tick;
    }
}

// Depending on how long the install held the display at 94 %, the runner ends at x 511, 517 or
// 523, and may stand at x 504 for a while before that; the fill stops at x 520 in every case.
TEST(ProgressDisplay, TheFilledBarNeverPassesX520)
{
    for (int doneFrom : {1, 285, 286, 287}) {
        SCOPED_TRACE(doneFrom);
        ProgressRun run = RunTicks(330, doneFrom);
        for (std::size_t tick = 0; tick < run.ticks.size(); ++tick) {
            const BarPaint& paint = run.ticks[tick].paint;
            const ProgressDisplay& display = run.ticks[tick].display;
            SCOPED_TRACE(tick);
            // fillWidth is counted from kFillLeft, so this bounds the fill's right edge.
            EXPECT_LE(kFillLeft + paint.fillWidth, 521);
            EXPECT_GE(paint.fillWidth, 0);
            // Above x 500, which includes x 504, the runner is hidden and the full 490-wide fill
            // is drawn.
            if (display.runnerX <= 500) {
                ASSERT_TRUE(paint.runnerShown);
                EXPECT_EQ(paint.fillWidth, display.runnerX - kFillLeft) << "the fill ends where the runner starts";
                EXPECT_EQ(paint.runnerX, display.runnerX);
                EXPECT_EQ(paint.runnerFrame, display.runnerFrame);
                EXPECT_LE(paint.runnerX + kRunnerWidth, 521);
            } else {
                EXPECT_FALSE(paint.runnerShown) << "the full bar has no runner";
                EXPECT_EQ(paint.fillWidth, 490);
            }
        }
        EXPECT_EQ(run.ticks[0].paint.fillWidth, 0) << "nothing filled before the first move";
        EXPECT_EQ(run.ticks[0].paint.runnerFrame, 1);
    }
    // With doneFrom 286 the runner stands at x 504 at tick 300 and completes at tick 310 at x 523.
    ProgressRun late = RunTicks(310, 286);
    EXPECT_EQ(late.ticks[300].display.runnerX, 504);
    EXPECT_EQ(late.ticks[310].display.runnerX, 523);
}

} // namespace
