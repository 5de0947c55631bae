#include "wizard/page_timers.h"

#include <iterator>

namespace {

constexpr bool EachTimerIdOncePerPage()
{
    for (const FadeTimer& a : kFadeTimers)
        if (FindFadeTimer(a.page, a.id) != &a) return false;
    return true;
}

// A page's fade-in timer runs its in-fade and every other timer its out-fade.
constexpr bool TimersUseTheirPageFades()
{
    for (const FadeTimer& timer : kFadeTimers) {
        const PageFades* fades = FindPageFades(timer.page);
        if (!fades) return false;
        if (timer.formula != (timer.id == kFadeInTimerId ? fades->in : fades->out)) return false;
    }
    return true;
}

// A timer started by an end action ticks at the interval its own row gives it.
constexpr bool StartedTimersMatchTheirRows()
{
    for (const FadeTimer& timer : kFadeTimers) {
        bool starts = timer.end == FadeEnd::StartProgress || timer.end == FadeEnd::StartFadeOut;
        if (starts != (timer.next.id != 0)) return false;
        if (timer.end == FadeEnd::StartProgress &&
            (timer.next.id != kProgressTimerId || timer.next.intervalMs != kProgressIntervalMs))
            return false;
        if (timer.end == FadeEnd::StartFadeOut) {
            const FadeTimer* next = FindFadeTimer(timer.page, timer.next.id);
            if (!next || next->intervalMs != timer.next.intervalMs) return false;
        }
    }
    return true;
}

// The welcome page's quick-install and custom-install fade-outs differ only in who starts them.
constexpr bool WelcomeFadeOutsAlike()
{
    const FadeTimer* quick = FindFadeTimer(WizardPage::FirstMainDlg, kFadeOutTimerId);
    const FadeTimer* custom = FindFadeTimer(WizardPage::FirstMainDlg, kCustomInstallTimerId);
    return quick && custom && quick->intervalMs == custom->intervalMs && quick->formula == custom->formula &&
           quick->end == custom->end;
}

static_assert(EachTimerIdOncePerPage());
static_assert(TimersUseTheirPageFades());
static_assert(StartedTimersMatchTheirRows());
static_assert(WelcomeFadeOutsAlike());
static_assert(std::size(kPageFades) == 4, "one row per page");

} // namespace
