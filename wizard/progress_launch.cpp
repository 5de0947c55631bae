#include "wizard/progress_launch.h"

#include "platform/window_placement.h"

// Until the progress page is part of the build, the install cannot start from the wizard.
void RunProgressPage() {}
