// The message dialogs the pages show, owned by the thread's active window, as the folder checks
// and the running-client check take them.
#pragma once

#include "engine/running_client.h"
#include "wizard/folder_checks.h"

// A notice with one OK button, run modally.
void TellUser(const char* text);
// A yes/no question, run modally; IDYES (6) or IDNO (7).
int AskUser(const char* text);
// The engine's folder rules with these two dialogs.
FolderCheckOps PageFolderOps();
AskYesNo PageAsk();
