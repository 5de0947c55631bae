/*
 * Runs the progress page modally and returns when its run ends.
 */
#include "wizard/progress_launch.h"

#include "platform/window_placement.h"
#include "wizard/progress_page.h"

void RunProgressPage()
{
    ThirdMainDlg progress;
    progress.DoModal(platform::ActiveWindow());
}
