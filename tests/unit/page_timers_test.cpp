#include "wizard/page_timers.h"

#include <gtest/gtest.h>

namespace {

TEST(PageTimers, TicksOfTimersAPageDoesNotFadeWithAreIgnored)
{
    struct Case {
        WizardPage page;
        std::uint32_t id;
    };
    const Case unknown[] = {
        {WizardPage::FirstMainDlg, kBackTimerId},          {WizardPage::SecondMainDlg, kCustomInstallTimerId},
        {WizardPage::ThirdMainDlg, kCloseTimerId},         {WizardPage::ThirdMainDlg, kBackTimerId},
        {WizardPage::ThirdMainDlg, kProgressTimerId},      {WizardPage::CFinishDlg, kCloseTimerId},
        {WizardPage::CFinishDlg, kCustomInstallTimerId},   {WizardPage::FirstMainDlg, 0},
    };
    for (const Case& c : unknown)
        EXPECT_EQ(FindFadeTimer(c.page, c.id), nullptr) << static_cast<int>(c.page) << " " << c.id;
    EXPECT_NE(FindFadeTimer(WizardPage::FirstMainDlg, kCustomInstallTimerId), nullptr);
}

// Every timer's fade runs its 18 ticks to the alpha its end action expects: a page that is then
// hidden, ended or left behind is transparent, a page that stays is at full strength.
TEST(PageTimers, EveryFadeEndsAtTheAlphaItsEndActionExpects)
{
    for (const FadeTimer& timer : kFadeTimers) {
        int expected = 0;
        if (timer.id == kFadeInTimerId) expected = timer.page == WizardPage::CFinishDlg ? 153 : 255;
        EXPECT_EQ(FadeAlpha(timer.formula, kLastFadeStep), expected) << static_cast<int>(timer.page) << " " << timer.id;
    }
}

} // namespace
