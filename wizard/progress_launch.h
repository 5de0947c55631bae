// How the welcome and custom-install pages open the progress page: modally, owned by the
// thread's active window (the page that starts the install), on the calling thread.
#pragma once

void RunProgressPage();
