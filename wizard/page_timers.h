// The pages' timers: which fade each timer runs, how often it ticks and what happens after its
// last tick. A tick of a timer that is not in the table does nothing.
#pragma once

#include "wizard/fade.h"

#include <cstdint>

enum class WizardPage : std::uint8_t { FirstMainDlg, SecondMainDlg, ThirdMainDlg, CFinishDlg };

inline constexpr std::uint32_t kProgressTimerId = 2010;
inline constexpr std::uint32_t kBackTimerId = 2011;
inline constexpr std::uint32_t kFadeInTimerId = 2012;
inline constexpr std::uint32_t kFadeOutTimerId = 2013;
inline constexpr std::uint32_t kCloseTimerId = 2014;
inline constexpr std::uint32_t kCustomInstallTimerId = 100000;
inline constexpr std::uint32_t kProgressIntervalMs = 30;

// What the page does after a fade's last tick.
enum class FadeEnd : std::uint8_t {
    KillTimer,          // the fade-in is done
    Hide,               // KillTimer, then ShowWindow(SW_HIDE)
    ExitProcess,        // KillTimer, then end the process with exit code 0
    EndModalRun,        // end the page's modal run with the timer's id as its result
    StartProgress,      // KillTimer, then start `next` (the progress timer)
    RunFinishWindow,    // KillTimer, then run the finish window modally
    StartFadeOut,       // KillTimer, fadeStep := 0, then start `next` (the fade-out)
    FinishClosing,      // hide, start the client, run the icon animation, exit with code 0
};

struct TimerStart {
    std::uint32_t id;
    std::uint32_t intervalMs;
};

struct FadeTimer {
    WizardPage page;
    std::uint32_t id;
    std::uint32_t intervalMs; // Windows raises anything below 10 ms to 10 ms
    FadeFormula formula;
    FadeEnd end;
    TimerStart next;                     // the timer the end action starts, if any
    std::uint32_t pauseBeforeFirstTickMs; // a Sleep on the first tick (fadeStep 0)
};

// The two fades of each page: the main pages share one pair, the finish window has its own.
struct PageFades {
    WizardPage page;
    FadeFormula in;
    FadeFormula out;
};

inline constexpr PageFades kPageFades[] = {
    {WizardPage::FirstMainDlg, FadeFormula::MainIn, FadeFormula::MainOut},
    {WizardPage::SecondMainDlg, FadeFormula::MainIn, FadeFormula::MainOut},
    {WizardPage::ThirdMainDlg, FadeFormula::MainIn, FadeFormula::MainOut},
    {WizardPage::CFinishDlg, FadeFormula::FinishIn, FadeFormula::FinishOut},
};

inline constexpr FadeTimer kFadeTimers[] = {
    {WizardPage::FirstMainDlg,  kFadeInTimerId,        1,  FadeFormula::MainIn,    FadeEnd::KillTimer,       {}, 0},
    {WizardPage::FirstMainDlg,  kFadeOutTimerId,       1,  FadeFormula::MainOut,   FadeEnd::Hide,            {}, 0},
    {WizardPage::FirstMainDlg,  kCustomInstallTimerId, 1,  FadeFormula::MainOut,   FadeEnd::Hide,            {}, 0},
    {WizardPage::FirstMainDlg,  kCloseTimerId,         1,  FadeFormula::MainOut,   FadeEnd::ExitProcess,     {}, 0},
    {WizardPage::SecondMainDlg, kFadeInTimerId,        1,  FadeFormula::MainIn,    FadeEnd::KillTimer,       {}, 0},
    {WizardPage::SecondMainDlg, kFadeOutTimerId,       1,  FadeFormula::MainOut,   FadeEnd::Hide,            {}, 0},
    {WizardPage::SecondMainDlg, kCloseTimerId,         1,  FadeFormula::MainOut,   FadeEnd::ExitProcess,     {}, 0},
    {WizardPage::SecondMainDlg, kBackTimerId,          1,  FadeFormula::MainOut,   FadeEnd::EndModalRun,     {}, 0},
    {WizardPage::ThirdMainDlg,  kFadeInTimerId,        1,  FadeFormula::MainIn,    FadeEnd::StartProgress,   {kProgressTimerId, kProgressIntervalMs}, 0},
    {WizardPage::ThirdMainDlg,  kFadeOutTimerId,       1,  FadeFormula::MainOut,   FadeEnd::RunFinishWindow, {}, 0},
    {WizardPage::CFinishDlg,    kFadeInTimerId,        20, FadeFormula::FinishIn,  FadeEnd::StartFadeOut,    {kFadeOutTimerId, 66}, 0},
    {WizardPage::CFinishDlg,    kFadeOutTimerId,       66, FadeFormula::FinishOut, FadeEnd::FinishClosing,   {}, 500},
};

// The page's row for a timer id; null for a timer the page does not fade with.
constexpr const FadeTimer* FindFadeTimer(WizardPage page, std::uint32_t id)
{
    for (const FadeTimer& timer : kFadeTimers)
        if (timer.page == page && timer.id == id) return &timer;
    return nullptr;
}

constexpr const PageFades* FindPageFades(WizardPage page)
{
    for (const PageFades& fades : kPageFades)
        if (fades.page == page) return &fades;
    return nullptr;
}
